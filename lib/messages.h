/* messages: the single fatal-error exit of the library and a progress marker.
 *
 * failed() prints "Error. \n FAILED *** <msg> ***\n \n" on stderr and aborts:
 * no exit status of its own, no clean-up. Modules never return error codes
 * for broken input or exhausted memory; they call failed(). */
#ifndef TORVEX_MESSAGES_H
#define TORVEX_MESSAGES_H

[[noreturn]] void failed(const char *msg);

/* Writes "\n CHECKPOINT *** <msg> ***\n \n" on stdout and returns. */
void checkpoint(const char *msg);

#endif
