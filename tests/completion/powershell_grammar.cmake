# fetch_powershell_grammar(SOURCE_DIR DIR_VAR PROBLEM_VAR)
#
# Makes sure that the npm packages of SOURCE_DIR/package.json, as pinned by its
# package-lock.json, are installed in the cache folder
#   ${XDG_CACHE_HOME:-$HOME/.cache}/mtls-tools/powershell-grammar/<lock hash>
# running `npm ci` there when they are not. Sets DIR_VAR to that folder, and
# PROBLEM_VAR to why the packages are not there (empty when they are).
# Concurrent configures each install into a folder of their own and the first
# to finish moves it into place.
function(fetch_powershell_grammar source_dir dir_var problem_var)
  file(SHA256 ${source_dir}/package-lock.json lock_hash)
  string(SUBSTRING ${lock_hash} 0 16 lock_hash)
  set(cache_home $ENV{XDG_CACHE_HOME})
  if(NOT cache_home)
    set(cache_home $ENV{HOME}/.cache)
  endif()
  set(dir ${cache_home}/mtls-tools/powershell-grammar/${lock_hash})
  set(${dir_var} ${dir} PARENT_SCOPE)
  set(${problem_var} "" PARENT_SCOPE)
  if(EXISTS ${dir}/.complete)
    return()
  endif()

  find_program(NPM_PROGRAM npm)
  if(NOT NPM_PROGRAM)
    set(${problem_var} "npm is not installed (scripts/install-deps installs it)" PARENT_SCOPE)
    return()
  endif()
  message(STATUS "Fetching the PowerShell grammar with npm ci into ${dir}")
  string(RANDOM LENGTH 8 suffix)
  set(staging ${dir}.partial-${suffix})
  file(MAKE_DIRECTORY ${staging})
  file(COPY ${source_dir}/package.json ${source_dir}/package-lock.json DESTINATION ${staging})
  execute_process(COMMAND ${NPM_PROGRAM} ci --ignore-scripts --no-audit --no-fund
    WORKING_DIRECTORY ${staging} RESULT_VARIABLE status OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    file(REMOVE_RECURSE ${staging})
    # npm's first lines name the cause; the rest is its stack and log file.
    string(REPLACE ";" "," output "${output}")
    string(REPLACE "\n" ";" output "${output}")
    list(SUBLIST output 0 5 output)
    list(JOIN output "\n" output)
    set(${problem_var} "npm ci failed (${status}); is the npm registry reachable?\n${output}"
      PARENT_SCOPE)
    return()
  endif()
  file(TOUCH ${staging}/.complete)
  # rename(2) does not replace a folder that another configure has filled.
  file(RENAME ${staging} ${dir} RESULT moved)
  if(NOT moved EQUAL 0)
    file(REMOVE_RECURSE ${staging})
  endif()
endfunction()
