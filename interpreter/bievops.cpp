/*
 * Installs the operator handlers by running four group installers in turn.
 */
#include "interpreter/bievops.h"

#include "interpreter/bievops_internal.h"

void InstallOperatorInstructions() {
  InstallArithmeticInstructions();
  InstallLogicalInstructions();
  InstallConversionInstructions();
  InstallTextValueInstructions();
}
