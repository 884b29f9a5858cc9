// The Windows interfaces of the suite, as the platform layer provides them.
#pragma once

#include "platform/win_types.h"
#include "platform/win_user.h"
#include "platform/win_gdi.h"
#include "platform/win_kernel.h"
#include "platform/win_comdlg.h"
