# One warning policy for every target of the tree: each target links brevoli_warnings.
# BREVOLI_WERROR turns warnings into errors; it is off in a plain configure (a newer compiler's
# new warning must not break a user's build) and on in the presets and in CI.
option(BREVOLI_WERROR "Treat compiler warnings as errors" OFF)

add_library(brevoli_warnings INTERFACE)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  # Beyond -Wall -Wextra: a name that hides another, a conversion that may change a value or
  # its sign, a C cast, a class with virtual functions and no virtual destructor, a virtual
  # function hidden by an overload, and printf-style formats that are not literals.
  target_compile_options(brevoli_warnings INTERFACE
    -Wall -Wextra -Wshadow -Wconversion -Wsign-conversion -Wold-style-cast -Wnon-virtual-dtor
    -Woverloaded-virtual -Wformat=2 $<$<BOOL:${BREVOLI_WERROR}>:-Werror>)
elseif(MSVC)
  target_compile_options(brevoli_warnings INTERFACE /W4 $<$<BOOL:${BREVOLI_WERROR}>:/WX>)
endif()
