// Umbrella header of the native export mapping library.
#pragma once

#include <interface/Enumerations.h>
#include <interface/ExportFontTable.h>
#include <interface/ExportLayerTable.h>
#include <interface/ExportLinetypeTable.h>
#include <interface/ExportLineweightTable.h>
#include <interface/ExportPatternTable.h>
