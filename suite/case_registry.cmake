# A suite's registry, built from the cases marked where they are defined
# (suite/case_marker.h) in a target's own .cpp sources: vc_case_scan
# (suite/case_scan.h) reads them whenever one changes and writes
#   <binary dir>/generated/NAMESPACE/case_registry.h
#     the cases' declarations and `kRegistry`, the suite::Trial of each in
#     ascending byte order of the names, with the file and line of its
#     `void name() {`;
#   <binary dir>/generated/NAMESPACE/case_summaries.h   (with SUMMARIES)
#     `kCaseSummaries` (suite/case_summary.h), what each case proves, from its
#     mark; a case marked without one then stops the build.
# A mark the registry cannot be built from (no `void name() {` after it, a
# table case without its rows, a name marked twice) stops the build naming
# the file and line.
#
#   vc_case_registry(TARGET NAMESPACE [SUMMARIES])
#   vc_case_summaries_for(CONSUMER TARGET)   lets CONSUMER include TARGET's
#                                            generated headers, made first

function(vc_case_registry target namespace)
  cmake_parse_arguments(PARSE_ARGV 2 arg "SUMMARIES" "" "")
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  set(relative_sources "")
  set(absolute_sources "")
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.cpp$")
      get_filename_component(absolute ${source} ABSOLUTE BASE_DIR ${source_dir})
      file(RELATIVE_PATH relative ${PROJECT_SOURCE_DIR} ${absolute})
      list(APPEND relative_sources ${relative})
      list(APPEND absolute_sources ${absolute})
    endif()
  endforeach()
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/generated)
  set(outputs ${generated}/${namespace}/case_registry.h)
  set(summaries "")
  if(arg_SUMMARIES)
    list(APPEND outputs ${generated}/${namespace}/case_summaries.h)
    set(summaries --summaries ${generated}/${namespace}/case_summaries.h)
  endif()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND vc_case_scan --root ${PROJECT_SOURCE_DIR} --namespace ${namespace}
            --registry ${generated}/${namespace}/case_registry.h ${summaries} ${relative_sources}
    DEPENDS ${absolute_sources} vc_case_scan
    COMMENT "Registering the cases marked in ${target}"
    VERBATIM)
  # One target owns the step, which the suite and any reader of its
  # summaries wait for: a step listed in two targets may run twice at once.
  add_custom_target(${target}_cases DEPENDS ${outputs})
  add_dependencies(${target} ${target}_cases)
  target_include_directories(${target} PRIVATE ${generated})
  set_target_properties(${target} PROPERTIES VC_CASES_DIR ${generated})
endfunction()

function(vc_case_summaries_for consumer target)
  add_dependencies(${consumer} ${target}_cases)
  target_include_directories(${consumer} PRIVATE $<TARGET_PROPERTY:${target},VC_CASES_DIR>)
endfunction()
