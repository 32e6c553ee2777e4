# Every target of the project compiles warning-free with the strict set below. Warnings stop the
# build only with CORVANE_WERROR, which the project's own scripts and CI turn on: a user's build
# must not fail because a newer compiler warns about something new.
add_library(corvane_warnings INTERFACE)
target_compile_options(corvane_warnings INTERFACE -Wall -Wextra $<$<BOOL:${CORVANE_WERROR}>:-Werror>)
