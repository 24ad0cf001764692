# zq_forbid_includes(<target> [HEADERS <names...>] [PATTERN <regex>] [LINKS <targets...>]), and
# zq_check_link_rules()
#
# Keeps a library to the layer it belongs to. It must not link the targets in LINKS (directly or
# through the targets it links), so a forbidden header is not on its include path and does not
# compile; and the build of the target fails when one of its own files names one of HEADERS in an
# #include, wherever that header would be found, or an included path that PATTERN matches from its
# start (<QtWidgets/QWidget> reaches a widget header through Qt's base folder, which a Qt Core
# library has on its include path). The target's property ZQ_FORBIDDEN_HEADERS
# keeps the names ('|' between them) for the tests of the rule.
set(ZQ_INCLUDE_CHECK_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/ZqIncludeCheck.cmake")

function(zq_forbid_includes target)
    cmake_parse_arguments(R "" "PATTERN" "HEADERS;LINKS" ${ARGN})
    set(_rule_script "${ZQ_INCLUDE_CHECK_SCRIPT}")
    get_target_property(_sources ${target} SOURCES)
    get_target_property(_dir ${target} SOURCE_DIR)
    set(_files "")
    foreach(_source IN LISTS _sources)
        if(NOT IS_ABSOLUTE "${_source}")
            set(_source "${_dir}/${_source}")
        endif()
        list(APPEND _files "${_source}")
    endforeach()
    set(_stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}_includes.stamp")
    string(REPLACE ";" "|" _headers "${R_HEADERS}")
    set_property(TARGET ${target} PROPERTY ZQ_FORBIDDEN_HEADERS "${_headers}")
    add_custom_command(OUTPUT "${_stamp}"
        COMMAND ${CMAKE_COMMAND} "-DTARGET=${target}" "-DHEADERS=${_headers}" "-DFILES=${_files}"
                "-DPATTERN=${R_PATTERN}" "-DSTAMP=${_stamp}" -P "${_rule_script}"
        DEPENDS ${_files} "${_rule_script}"
        COMMENT "Checking the includes of ${target}"
        VERBATIM)
    add_custom_target(${target}_includes DEPENDS "${_stamp}")
    add_dependencies(${target} ${target}_includes)

    # The link rule, checked by zq_check_link_rules once the whole tree is configured.
    string(REPLACE ";" "," _links "${R_LINKS}")
    set_property(GLOBAL APPEND PROPERTY ZQ_LINK_RULES "${target}=${_links}")
endfunction()

# The targets whose headers a target sees: those it links itself, and those they pass on to it
# (their interface links), as far as CMake knows them. A library's private links are its own: a
# static library passes them on for the final link only ($<LINK_ONLY:...>), not its headers.
function(zq_linked_targets target result)
    set(_seen "")
    get_target_property(_type ${target} TYPE)
    set(_todo "")
    if(NOT _type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(_own ${target} LINK_LIBRARIES)
        if(_own)
            list(APPEND _todo ${_own})
        endif()
    endif()
    get_target_property(_interface ${target} INTERFACE_LINK_LIBRARIES)
    if(_interface)
        list(APPEND _todo ${_interface})
    endif()
    while(_todo)
        list(POP_FRONT _todo _current)
        if(NOT TARGET ${_current} OR _current IN_LIST _seen)
            continue()
        endif()
        list(APPEND _seen ${_current})
        get_target_property(_interface ${_current} INTERFACE_LINK_LIBRARIES)
        if(_interface)
            list(APPEND _todo ${_interface})
        endif()
    endwhile()
    set(${result} ${_seen} PARENT_SCOPE)
endfunction()

# Fails the configuration when a target links what its rule forbids. Called at the end of the
# top level, when every target is known.
function(zq_check_link_rules)
    get_property(_rules GLOBAL PROPERTY ZQ_LINK_RULES)
    foreach(_rule IN LISTS _rules)
        string(REPLACE "=" ";" _parts "${_rule}")
        list(POP_FRONT _parts _target)
        string(REPLACE "," ";" _forbidden "${_parts}")
        zq_linked_targets(${_target} _linked)
        foreach(_link IN LISTS _forbidden)
            if(_link IN_LIST _linked)
                message(FATAL_ERROR "${_target} must not link ${_link}: it would see the headers of another layer")
            endif()
        endforeach()
    endforeach()
endfunction()
