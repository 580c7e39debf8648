# One set of compile options for every library, program and test of the project.
option(QZV_WERROR "Turn compiler warnings into errors (CI and test builds)" OFF)

add_library(qzv_common INTERFACE)
target_compile_options(qzv_common INTERFACE
  -Wall -Wextra -Wpedantic
  $<$<BOOL:${QZV_WERROR}>:-Werror>)
# Qt strictness: no silent conversions between QByteArray/char* and QString or
# QString and QUrl, no narrowing conversions between signal and slot arguments.
target_compile_definitions(qzv_common INTERFACE
  QT_NO_CAST_TO_ASCII
  QT_NO_URL_CAST_FROM_STRING
  QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)

# Links qzv_common into every target built from our sources, so a folder added
# later gets the same options without touching this file.
function(qzv_link_common dir)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_t IN LISTS _targets)
    get_target_property(_type ${_t} TYPE)
    if(_type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      target_link_libraries(${_t} PRIVATE qzv_common)
    endif()
  endforeach()
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_d IN LISTS _subdirs)
    qzv_link_common(${_d})
  endforeach()
endfunction()
