#pragma once
#include "foundation/zumixin.h"

// The mixin identifiers of the object broker. Adapter libraries define
// their own records of the same names; the names' atoms make them one.

// The allocator an adapter uses.
extern ZuMixinId ZynAllocatorMixinId;    // "ZU:Pellandrix.Mixin.Allocator"
// Makes the proxy of a foreign object (ZynExposureMixin).
extern ZuMixinId ZynExposureMixinId;     // "ZU:Pellandrix.Mixin.Exposure"
// Extension classes of registry classes and released instances.
extern ZuMixinId ZynExtensionMixinId;    // "ZU:Pellandrix.Mixin.Extension"
// Events of registry classes.
extern ZuMixinId ZynEventMixinId;        // "ZU:SemanticMapping.Event"

// Defined for adapter libraries; the system itself does not ask for them.
extern ZuMixinId ZynAdapterInfoMixinId;     // "ZU:Pellandrix.Mixin.AdapterInfo"
extern ZuMixinId ZynBindingMixinId;         // "ZU:Pellandrix.Mixin.Binding"
extern ZuMixinId ZynPartFinderMixinId;      // "ZU:Pellandrix.Mixin.PartFinder"
extern ZuMixinId ZynUniqueIdMixinId;        // "ZU:Pellandrix.Mixin.UniqueID"
extern ZuMixinId ZynEventSetMixinId;        // "ZU:SemanticMapping.EventSet"
extern ZuMixinId ZynCorbaAnyMixinId;        // "ZU:SemanticMapping.CORBA.Any"
extern ZuMixinId ZynCorbaPrincipalMixinId;  // "ZU:SemanticMapping.CORBA.Principal"
extern ZuMixinId ZynCorbaTypeCodeMixinId;   // "ZU:SemanticMapping.CORBA.TypeCode"
