// Umbrella header of the native export mapping library.
#pragma once

#include <interfaceapi/interface/Enumerations.h>
#include <interfaceapi/interface/ExportFontTable.h>
#include <interfaceapi/interface/ExportLayerTable.h>
#include <interfaceapi/interface/ExportLinetypeTable.h>
#include <interfaceapi/interface/ExportLineweightTable.h>
#include <interfaceapi/interface/ExportPatternTable.h>
