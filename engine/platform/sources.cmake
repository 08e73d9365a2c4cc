# The call macros of the run-time bindings: one "#define name GL_CALL(name)" per entry of the
# GL table's list (platform/glFunctions.h) and one "#define name AL_CALL(name)" per entry of the
# OpenAL list (platform/alFunctions.h), written into the build tree as platform/glCallMacros.h
# and platform/alCallMacros.h, so that a caller's glClear(...) or alGenSources(...) is a call
# through the binding's pointer.
foreach(binding gl al)
  string(TOUPPER ${binding} prefix)
  set(list_file ${CMAKE_CURRENT_LIST_DIR}/${binding}Functions.h)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${list_file})
  file(STRINGS ${list_file} entry_lines REGEX "^[A-Z_]+\\(")
  set(macros "// Generated from platform/${binding}Functions.h: every name calls its binding entry.\n")
  foreach(line ${entry_lines})
    string(REGEX REPLACE "^[A-Z_]+\\(([A-Za-z0-9_]+).*$" "\\1" name "${line}")
    string(APPEND macros "#define ${name} ${prefix}_CALL(${name})\n")
  endforeach()
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/platform/${binding}CallMacros.h CONTENT "${macros}")
endforeach()
