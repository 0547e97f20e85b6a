/* KNTM_settings: the settings line written at the head of every result file
 * ("#date -- seed: ... closure: H", with the optional refine, closure-budget,
 * streams and names fields), and its echo with the searches on stderr. */
#ifndef TORVEX_KNTM_SETTINGS_H
#define TORVEX_KNTM_SETTINGS_H

#include "KNTM_param.h"

/* string must hold KNTM_SETTINGS_LEN characters. */
void settings2string(char *string, param_t *param);
void settings2stderr(char *string, param_t *param);

#endif
