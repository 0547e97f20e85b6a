/* KNT_manager: the locator programs' run layer in one include: settings record, options,
 * settings line, output names, start-up, result lines, brackets and the configuration loop. */
#ifndef TORVEX_KNT_MANAGER_H
#define TORVEX_KNT_MANAGER_H

#include "KNTM_brackets.h"
#include "KNTM_loop.h"
#include "KNTM_names.h"
#include "KNTM_options.h"
#include "KNTM_param.h"
#include "KNTM_results.h"
#include "KNTM_settings.h"
#include "KNTM_startup.h"

#endif
