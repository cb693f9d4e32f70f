# The C and C++ library of the installation, laid out as the ARM project
# system looks for them with the default tool chain:
#
#   include/   the one system include directory the compiler passes get
#              (-nostdinc -isystem $(TolmDir)/include): newlib's headers,
#              the compiler's own and libstdc++'s, merged in the order the
#              GCC driver would search them;
#   lib/       for every library suffix (LibExt) that a multilib of the
#              Debian tool chain serves: libc, libm, libcpp, libcpp_throws
#              (libstdc++), libcm or libarm and libgccxceptrtti (libgcc),
#              the debug I/O library, and the printf and scanf formatter
#              objects.
#
# Everything comes from Debian's gcc-arm-none-eabi, libnewlib-arm-none-eabi
# and libstdc++-arm-none-eabi-newlib; the libraries are links to the
# multilib's files, the debug I/O library and the formatter objects are
# compiled from resources/targets/debugio during the build.

# Lays out one include directory from the directories of a search path,
# first directory first.  A header that an earlier directory already gives
# goes to .next/<n>/ beside it, and every "#include_next <x>" of a header of
# directory n becomes an include of the x that the next directory after n
# holds, so that the chains of wrappers (libstdc++'s <stdlib.h> and <math.h>,
# the compiler's <limits.h>) resolve as they do along the driver's path.
function(morvalen_merge_include_directories destination)
  set(_dirs ${ARGN})
  list(LENGTH _dirs _count)
  file(REMOVE_RECURSE "${destination}")
  file(MAKE_DIRECTORY "${destination}")
  # The headers of each directory, and which directory each name comes from.
  set(_index 0)
  foreach(_dir IN LISTS _dirs)
    file(GLOB_RECURSE _files LIST_DIRECTORIES false RELATIVE "${_dir}" "${_dir}/*")
    # newlib's directory also holds the C++ headers' directory, which has a
    # search path entry of its own.
    list(FILTER _files EXCLUDE REGEX "^c\\+\\+/")
    set(_files_${_index} ${_files})
    foreach(_file IN LISTS _files)
      if(NOT DEFINED "_first_${_file}")
        set("_first_${_file}" ${_index})
      endif()
      set("_has_${_index}_${_file}" TRUE)
    endforeach()
    math(EXPR _index "${_index} + 1")
  endforeach()

  set(_index 0)
  foreach(_dir IN LISTS _dirs)
    execute_process(COMMAND grep -rlE "^[[:space:]]*#[[:space:]]*include_next" "${_dir}"
                    OUTPUT_VARIABLE _next_files OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(REPLACE "\n" ";" _next_files "${_next_files}")
    foreach(_file IN LISTS _files_${_index})
      if("${_first_${_file}}" EQUAL _index)
        set(_placed "${destination}/${_file}")
      else()
        set(_placed "${destination}/.next/${_index}/${_file}")
      endif()
      get_filename_component(_parent "${_placed}" DIRECTORY)
      file(MAKE_DIRECTORY "${_parent}")
      if("${_dir}/${_file}" IN_LIST _next_files)
        file(READ "${_dir}/${_file}" _text)
        string(REGEX MATCHALL "#[ \t]*include_next[ \t]*<[^>]+>" _uses "${_text}")
        list(REMOVE_DUPLICATES _uses)
        foreach(_use IN LISTS _uses)
          string(REGEX REPLACE ".*<([^>]+)>" "\\1" _name "${_use}")
          set(_target "")
          math(EXPR _after "${_index} + 1")
          if(_after LESS _count)
            math(EXPR _last "${_count} - 1")
            foreach(_n RANGE ${_after} ${_last})
              if(_target STREQUAL "" AND DEFINED "_has_${_n}_${_name}")
                if("${_first_${_name}}" EQUAL _n)
                  set(_target "${_name}")
                else()
                  set(_target ".next/${_n}/${_name}")
                endif()
              endif()
            endforeach()
          endif()
          if(NOT _target STREQUAL "")
            string(REPLACE "${_use}" "#include <${_target}>" _text "${_text}")
          endif()
        endforeach()
        file(WRITE "${_placed}" "${_text}")
      else()
        file(CREATE_LINK "${_dir}/${_file}" "${_placed}" SYMBOLIC)
      endif()
    endforeach()
    math(EXPR _index "${_index} + 1")
  endforeach()
endfunction()

# The multilib of the Debian tool chain that serves each architecture part
# of a library suffix: "<suffix part>=<multilib directory>", the suffix part
# being what stands between the first "_" and "_le_eabi".  Big-endian
# suffixes have no multilib, nor have v4 without interworking, short
# doubles and 16-bit wchar_t.
set(MORVALEN_LIBEXT_MULTILIBS
  "v4t_a=." "v4t_t=thumb/nofp"
  "v5te_a=." "v5te_t=thumb/nofp"
  "v5te_vfp_a=arm/v5te/softfp" "v5te_vfp_hard_a=arm/v5te/hard" "v5te_vfp_t=thumb/nofp"
  "v6_a=." "v6_t=thumb/nofp"
  "v6_vfp_a=arm/v5te/softfp" "v6_vfp_hard_a=arm/v5te/hard" "v6_vfp_t=thumb/nofp"
  "v6m_t=thumb/v6-m/nofp"
  "v7m_t=thumb/v7-m/nofp"
  "v7em_t=thumb/v7e-m/nofp"
  "v7em_fpv4_sp_d16_t=thumb/v7e-m+fp/softfp" "v7em_fpv4_sp_d16_hard_t=thumb/v7e-m+fp/hard"
  "v7em_fpv5_sp_d16_t=thumb/v7e-m+fp/softfp" "v7em_fpv5_sp_d16_hard_t=thumb/v7e-m+fp/hard"
  "v7em_fpv5_d16_t=thumb/v7e-m+dp/softfp" "v7em_fpv5_d16_hard_t=thumb/v7e-m+dp/hard"
  "v8mbl_t=thumb/v8-m.base/nofp"
  "v7r_a=thumb/v7/nofp" "v7r_t=thumb/v7/nofp" "v7r_idiv_a=thumb/v7/nofp"
  "v7r_vfpv3_d16_a=thumb/v7+fp/softfp" "v7r_vfpv3_d16_t=thumb/v7+fp/softfp" "v7r_idiv_vfpv3_d16_a=thumb/v7+fp/softfp"
  "v7r_vfpv3_d16_hard_a=thumb/v7+fp/hard" "v7r_vfpv3_d16_hard_t=thumb/v7+fp/hard"
  "v7r_idiv_vfpv3_d16_hard_a=thumb/v7+fp/hard"
  "v7a_a=thumb/v7-a/nofp" "v7a_t=thumb/v7-a/nofp" "v7a_idiv_a=thumb/v7-a/nofp" "v7a_idiv_t=thumb/v7-a/nofp")
foreach(_isa a t)
  foreach(_arch v7a v7a_idiv)
    foreach(_fpu vfpv3_d16 vfpv4_d16)
      list(APPEND MORVALEN_LIBEXT_MULTILIBS "${_arch}_${_fpu}_${_isa}=thumb/v7-a+fp/softfp"
                                            "${_arch}_${_fpu}_hard_${_isa}=thumb/v7-a+fp/hard")
    endforeach()
    foreach(_fpu vfpv3_d32 vfpv4_d32)
      list(APPEND MORVALEN_LIBEXT_MULTILIBS "${_arch}_${_fpu}_${_isa}=thumb/v7-a+simd/softfp"
                                            "${_arch}_${_fpu}_hard_${_isa}=thumb/v7-a+simd/hard")
    endforeach()
  endforeach()
endforeach()

# morvalen_c_library(GCC <driver> AR <archiver> SOURCE <debug I/O directory>
#                    FORMATTERS <formatters.c> CXXSUPPORT <cxxsupport.c>
#                    DESTINATION <installation>)
function(morvalen_c_library)
  cmake_parse_arguments(CL "" "GCC;AR;SOURCE;FORMATTERS;CXXSUPPORT;DESTINATION" "" ${ARGN})
  # The driver's own search path for C++, which holds the C one.
  execute_process(COMMAND ${CL_GCC} -xc++ -E -v -
                  INPUT_FILE /dev/null OUTPUT_QUIET ERROR_VARIABLE _verbose RESULT_VARIABLE _status)
  string(REGEX MATCH "#include <\\.\\.\\.> search starts here:\n(.*)\nEnd of search list" _match "${_verbose}")
  if(NOT _status EQUAL 0 OR _match STREQUAL "")
    message(WARNING "No C library in the installation: ${CL_GCC} gives no include search path")
    return()
  endif()
  string(STRIP "${CMAKE_MATCH_1}" _list)
  string(REGEX REPLACE "[ \t]*\n[ \t]*" ";" _list "${_list}")
  set(_dirs "")
  foreach(_dir IN LISTS _list)
    get_filename_component(_dir "${_dir}" REALPATH)
    if(IS_DIRECTORY "${_dir}")
      list(APPEND _dirs "${_dir}")
    endif()
  endforeach()
  set(_signature "${_dirs}")
  if(NOT "${_signature}" STREQUAL "${MORVALEN_C_LIBRARY_INCLUDES}" OR NOT EXISTS "${CL_DESTINATION}/include/stdio.h")
    morvalen_merge_include_directories("${CL_DESTINATION}/include" ${_dirs})
    set(MORVALEN_C_LIBRARY_INCLUDES "${_signature}" CACHE INTERNAL "")
  endif()

  # The libraries: links to each multilib's files under every suffix it
  # serves, plain and "_small" (newlib's and libstdc++'s nano builds).
  execute_process(COMMAND ${CL_GCC} -print-file-name=libc.a OUTPUT_VARIABLE _libc OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${CL_GCC} -print-libgcc-file-name OUTPUT_VARIABLE _libgcc OUTPUT_STRIP_TRAILING_WHITESPACE)
  get_filename_component(_newlib_root "${_libc}" DIRECTORY)
  get_filename_component(_newlib_root "${_newlib_root}" REALPATH)
  get_filename_component(_gcc_root "${_libgcc}" DIRECTORY)
  get_filename_component(_gcc_root "${_gcc_root}" REALPATH)
  set(_lib "${CL_DESTINATION}/lib")
  file(MAKE_DIRECTORY "${_lib}")
  set(_formatters "${CL_FORMATTERS}")
  set(_outputs "")
  set(_built_multilibs "")
  # Each multilib's compiler options, as the driver lists them
  # ("thumb/v7-m/nofp;@mthumb@march=armv7-m@mfloat-abi=soft").
  execute_process(COMMAND ${CL_GCC} -print-multi-lib OUTPUT_VARIABLE _multilibs OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REPLACE ";" "|" _multilibs "${_multilibs}")
  string(REPLACE "\n" ";" _multilibs "${_multilibs}")
  foreach(_line IN LISTS _multilibs)
    string(FIND "${_line}" "|" _at)
    string(SUBSTRING "${_line}" 0 ${_at} _dir)
    math(EXPR _at "${_at} + 1")
    string(SUBSTRING "${_line}" ${_at} -1 _options)
    string(REPLACE "@" ";-" _options "${_options}")
    list(FILTER _options EXCLUDE REGEX "^-?$")
    string(MAKE_C_IDENTIFIER "${_dir}" _id)
    set(_multilib_flags_${_id} ${_options})
  endforeach()
  foreach(_row IN LISTS MORVALEN_LIBEXT_MULTILIBS)
    string(REPLACE "=" ";" _row "${_row}")
    list(GET _row 0 _part)
    list(GET _row 1 _multilib)
    set(_newlib "${_newlib_root}/${_multilib}")
    set(_gcc "${_gcc_root}/${_multilib}")
    if(NOT EXISTS "${_newlib}/libc.a" OR NOT EXISTS "${_gcc}/libgcc.a")
      continue()
    endif()
    string(MAKE_C_IDENTIFIER "${_multilib}" _id)
    set(_objects "${CMAKE_CURRENT_BINARY_DIR}/clib/${_id}")
    if(NOT _id IN_LIST _built_multilibs)
      list(APPEND _built_multilibs ${_id})
      set(_flags ${_multilib_flags_${_id}})
      add_custom_command(
        OUTPUT ${_objects}/libdebugio.a ${_objects}/vfprintf.o ${_objects}/vfscanf.o ${_objects}/libcxxsupport.a
        COMMAND ${CMAKE_COMMAND} -E make_directory ${_objects}
        COMMAND ${CL_GCC} ${_flags} -O2 -g -ffunction-sections -fdata-sections -I ${CL_SOURCE}
                -c ${CL_SOURCE}/debugio.c -o ${_objects}/debugio.o
        COMMAND ${CMAKE_COMMAND} -E rm -f ${_objects}/libdebugio.a
        COMMAND ${CL_AR} rcs ${_objects}/libdebugio.a ${_objects}/debugio.o
        COMMAND ${CL_GCC} ${_flags} -O2 -g -ffunction-sections -DPRINTF_VARIANTS -c ${_formatters}
                -o ${_objects}/vfprintf.o
        COMMAND ${CL_GCC} ${_flags} -O2 -g -ffunction-sections -DSCANF_VARIANTS -c ${_formatters}
                -o ${_objects}/vfscanf.o
        COMMAND ${CL_GCC} ${_flags} -O2 -c ${CL_CXXSUPPORT} -o ${_objects}/cxxsupport.o
        COMMAND ${CMAKE_COMMAND} -E rm -f ${_objects}/libcxxsupport.a
        COMMAND ${CL_AR} rcs ${_objects}/libcxxsupport.a ${_objects}/cxxsupport.o
        DEPENDS ${CL_SOURCE}/debugio.c ${CL_SOURCE}/debugio.h ${_formatters} ${CL_CXXSUPPORT}
        VERBATIM
        COMMENT "Building the debug I/O library for ${_multilib}")
      list(APPEND _outputs ${_objects}/libdebugio.a ${_objects}/vfprintf.o ${_objects}/vfscanf.o ${_objects}/libcxxsupport.a)
    endif()
    foreach(_small "" "_small")
      set(_ext "_${_part}_le_eabi${_small}")
      if(_small STREQUAL "")
        set(_c "${_newlib}/libc.a")
        set(_cpp "${_newlib}/libstdc++.a")
      else()
        set(_c "${_newlib}/libc_nano.a")
        set(_cpp "${_newlib}/libstdc++_nano.a")
      endif()
      if(_part MATCHES "^(v6m|v7m|v7em|v8mbl)")
        set(_support libcm)
      else()
        set(_support libarm)
      endif()
      # The C++ library is libstdc++ with what its start files would give,
      # one group in a linker script that stands for the archive.
      foreach(_name libcpp libcpp_throws)
        file(REMOVE "${_lib}/${_name}${_ext}.a")
        file(WRITE "${_lib}/${_name}${_ext}.a" "GROUP ( \"${_cpp}\" \"${_objects}/libcxxsupport.a\" )\n")
      endforeach()
      foreach(_pair "libc=${_c}" "libm=${_newlib}/libm.a" "${_support}=${_gcc}/libgcc.a" "libgccxceptrtti=${_gcc}/libgcc.a"
                    "libdebugio=${_objects}/libdebugio.a" "libdebugio_bkpt=${_objects}/libdebugio.a"
                    "libdebugio_mempoll=${_objects}/libdebugio.a" "libdebugio_dcc=${_objects}/libdebugio.a")
        string(REPLACE "=" ";" _pair "${_pair}")
        list(GET _pair 0 _name)
        list(GET _pair 1 _file)
        file(CREATE_LINK "${_file}" "${_lib}/${_name}${_ext}.a" SYMBOLIC)
      endforeach()
      foreach(_name vfprintf vfscanf)
        file(CREATE_LINK "${_objects}/${_name}.o" "${_lib}/lib${_name}${_ext}.o" SYMBOLIC)
      endforeach()
    endforeach()
  endforeach()
  add_custom_target(morvalen_c_library ALL DEPENDS ${_outputs})
endfunction()
