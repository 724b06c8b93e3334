# Checks that the runtime's functions and tables are defined in the dynamic symbol table of
# the executable BASIC under their plain C names. Run with: cmake -DBASIC=<path> -P this-file
set(names alloc_InitSegment alloc_Alloc alloc_Free sym_LookupSymbol report_report en_error_messages
          thread_CreateThread shared_LockRead log_printf GlobalDebugDisplayFlag cft_GetEx MD5Init orvela_new
          build_MagicCode orvela_InitModuleInterface orvela_InheritModuleInterface orvela_InheritExecuteObject
          orvela_SetProcessOvObject orvela_ShutdownMtModules orvela_PurgePreprocessorMemory)
execute_process(COMMAND nm -D --defined-only ${BASIC} OUTPUT_VARIABLE table RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm -D failed on ${BASIC}")
endif()
string(REPLACE "\n" ";" lines "${table}")
set(missing)
foreach(name IN LISTS names)
  set(found FALSE)
  foreach(line IN LISTS lines)
    # "<address> <type> <name>": the name must be the whole last field, not part of a mangled one.
    if(line MATCHES "^[0-9a-fA-F]+ [A-Za-z] ${name}$")
      set(found TRUE)
      break()
    endif()
  endforeach()
  if(NOT found)
    list(APPEND missing ${name})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "not exported with C linkage: ${missing}")
endif()
list(LENGTH names count)
message(STATUS "${count} names exported with C linkage")
