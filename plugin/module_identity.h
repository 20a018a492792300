#pragma once
// The module's identity, shared by the information record and the version
// resource (the resource compiler reads this file too: macros only).

#include "version_numbers.h"

#define PXPS_SHORT_NAME "pxPSPlugin"
#define PXPS_FULL_NAME "Pelorin PSPlugin"
#define PXPS_DESCRIPTION \
  "Detects plugin directories of Photoshop compatible applications."
#define PXPS_AUTHOR_NAME "Pelorin PSPlugin developers"
#define PXPS_AUTHOR PXPS_AUTHOR_NAME " (https://pxpsplugin.example.org)"
#define PXPS_LEGAL_NOTICE "Copyright (C) 2026 " PXPS_AUTHOR_NAME
#define PXPS_FILE_NAME "pxPSPlugin.dll"
