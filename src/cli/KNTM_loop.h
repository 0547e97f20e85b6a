/* KNTM_loop: the loop over every configuration of a run, in this process or
 * on worker processes (-j), with the same output in the same order. */
#ifndef TORVEX_KNTM_LOOP_H
#define TORVEX_KNTM_LOOP_H

#include "KNTM_param.h"

/* Every configuration of the run's input, in order: brackets(param,
 * counter, beads), then one(param, chain) (which releases the chain), then
 * counter + 1. The coordinate file of a plain run is read as it always was;
 * in trajectory mode the inputs go through KNT_traj, each configuration's
 * frame, timestep and molecule go to the table, a progress line is drawn
 * when stderr is a terminal (unless -q), and the summary ends the run.
 * With -j (workers >= 0) the configurations run on worker processes
 * (KNT_workers), each from its own random stream, with the same output in
 * the same order; no progress line is drawn then. With --map as well they
 * run one after the other in this process, each from its own stream all the
 * same, and the workers split each configuration's map (KNT_map).
 * With param->lines (Torvex_identify) the workers' first output is the
 * lines' stream, before the result files, the table and the summary
 * entries, and param->lines is that stream while one() runs. */
typedef void (*KNTM_brackets_fnc)(param_t *, int, int);
typedef void (*KNTM_configuration_fnc)(param_t *, KNTarc *);
void run_all_configurations(param_t *param, int ring, KNTM_brackets_fnc brackets,
                            KNTM_configuration_fnc one);

#endif
