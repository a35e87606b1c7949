# tarvok_cp932_sources(<target> <source>...)
#
# The program's own texts are Shift-JIS (code page 932) byte strings, but the
# sources stay UTF-8 so that they read naturally.  Each listed source is passed
# through cp932lit at build time, and the rewritten copy is what gets compiled.
# This works with every compiler (clang has no -fexec-charset for CP932).
# A character that CP932 cannot encode fails the build.
function(tarvok_cp932_sources target)
  foreach(src IN LISTS ARGN)
    get_filename_component(abs "${src}" ABSOLUTE)
    file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${abs}")
    set(out "${PROJECT_BINARY_DIR}/cp932/${rel}")
    add_custom_command(
      OUTPUT "${out}"
      COMMAND cp932lit "${abs}" "${out}"
      DEPENDS cp932lit "${abs}"
      COMMENT "CP932 literals: ${rel}"
      VERBATIM)
    target_sources(${target} PRIVATE "${out}")
  endforeach()
endfunction()
