/* KNT_config: one configuration of the locator programs: the run's
 * settings (param_t) turned into the library's (torvex::Settings), the
 * configuration's random stream and bracket, and the sink that writes what
 * the core computes into the result files, the table, the map file and the
 * summary.
 *
 * Failures: as the core's (torvex::Error), and the writers'. */
#ifndef TORVEX_KNT_CONFIG_H
#define TORVEX_KNT_CONFIG_H

#include "KNT_manager.h"
#include "KNT_randclose.h"
#include "torvex/torvex.h"

/* The library settings of the run (the searches, strides, budgets, map). */
torvex::Settings KNTCF_settings(const param_t *param);

/* The programs' configuration step (run_all_configurations' `one`): with
 * -j (param->workers >= 0) the workspace is first seeded with
 * prng_stream_seed(seed, counter); with --map the map is written first. */
void KNTR_ring_configuration(param_t *param, KNTarc *knt_ptr);
void KNTR_linear_configuration(param_t *param, KNTarc *knt_ptr);

/* --invariant homfly: one configuration's exact type into the summary's
 * count of the configurations the polynomial settled (one exact name). */
void KNTCF_count_exact(param_t *param, const std::string &exact);
/* --closures: the configuration's closure columns emptied and put into
 * the table key (nothing without the option), then filled from what the
 * random closures gave. */
void KNTCF_closures_begin(param_t *param);
void KNTCF_closures_row(param_t *param, const KNTSP_spectrum &sp);

/* The -j seeding above, for a driver's own configuration step
 * (Torvex_identify); nothing without -j. */
void KNTR_seed_configuration(const param_t *param);

#endif
