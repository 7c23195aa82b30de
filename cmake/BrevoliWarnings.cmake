# One warning policy for every target of the tree: each target links brevoli_warnings.
# BREVOLI_WERROR turns warnings into errors; it is off in a plain configure (a newer compiler's
# new warning must not break a user's build) and on in the presets and in CI.
option(BREVOLI_WERROR "Treat compiler warnings as errors" OFF)

add_library(brevoli_warnings INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  target_compile_options(brevoli_warnings INTERFACE -Wall -Wextra $<$<BOOL:${BREVOLI_WERROR}>:-Werror>)
elseif(MSVC)
  target_compile_options(brevoli_warnings INTERFACE /W4 $<$<BOOL:${BREVOLI_WERROR}>:/WX>)
endif()
