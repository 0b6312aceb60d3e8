/*
 * Defines the global identifiers by which the broker and adapter libraries ask for mixins, one per
 * name string. The string is the identity shared with those libraries, so changing one here cuts
 * the match with their records.
 */
#include "broker/zynmixinids.h"

ZuMixinId ZynAllocatorMixinId("ZU:Pellandrix.Mixin.Allocator");
ZuMixinId ZynExposureMixinId("ZU:Pellandrix.Mixin.Exposure");
ZuMixinId ZynExtensionMixinId("ZU:Pellandrix.Mixin.Extension");
ZuMixinId ZynEventMixinId("ZU:SemanticMapping.Event");

ZuMixinId ZynAdapterInfoMixinId("ZU:Pellandrix.Mixin.AdapterInfo");
ZuMixinId ZynBindingMixinId("ZU:Pellandrix.Mixin.Binding");
ZuMixinId ZynPartFinderMixinId("ZU:Pellandrix.Mixin.PartFinder");
ZuMixinId ZynUniqueIdMixinId("ZU:Pellandrix.Mixin.UniqueID");
ZuMixinId ZynEventSetMixinId("ZU:SemanticMapping.EventSet");
ZuMixinId ZynCorbaAnyMixinId("ZU:SemanticMapping.CORBA.Any");
ZuMixinId ZynCorbaPrincipalMixinId("ZU:SemanticMapping.CORBA.Principal");
ZuMixinId ZynCorbaTypeCodeMixinId("ZU:SemanticMapping.CORBA.TypeCode");
