// Identifiers of the resources in tolva.rc, shared by the resource script and the code.
#pragma once

#define TOLVA_ICON_MAIN 1
#define TOLVA_ICON_ABOUT 2
