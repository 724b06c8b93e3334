/* Calling into a loaded program: the OvData value records of the embedding interface, calls of
   the program's user functions and subroutines with arguments and results, and its global
   variables read and written by serial number.

   A host builds or loads a program and runs it once with orvela_Run (or prepares it with
   orvela_NoRun); every call then runs inside that execution state and sees and changes its
   global variables. Records and their string bytes come from the object's segment: they live
   until orvela_DestroyOvData / orvela_DestroyOvArgs or until the object is destroyed.

   Node numbers and serial numbers are positive; 0 means none. Error results are the
   interpreter's codes: 0 success, 1 "Not enough memory", 52 a start node that is not the head of
   a FUNCTION or SUB, 131 "Operation failed" (no execution state, a serial out of range, an
   invalid type or length), or the error the called function raised. */
#ifndef ORVELA_OVCALL_H
#define ORVELA_OVCALL_H

#include <stdint.h>

#include "orvela/ovapi.h"
#include "orvela/orvela.h"

OV_BEGIN_DECLS

/* ---- values ---- */

/* Sets Type undefined, Size 0 and Value none (the record's old bytes are not released). */
OV_API void orvela_InitOvData(OvProgram *pProgram, OvData *pData) OV_NOEXCEPT;
/* A new undefined record, or none when memory runs out. */
OV_API OvData *orvela_NewOvData(OvProgram *pProgram) OV_NOEXCEPT;
/* Releases a string's bytes; the record becomes undefined with Value none. */
OV_API void orvela_UndefOvData(OvProgram *pProgram, OvData *pData) OV_NOEXCEPT;
/* New integer, real and undefined records; none when memory runs out. */
OV_API OvData *orvela_NewOvLong(OvProgram *pProgram, int64_t lValue) OV_NOEXCEPT;
OV_API OvData *orvela_NewOvDouble(OvProgram *pProgram, double dValue) OV_NOEXCEPT;
OV_API OvData *orvela_NewOvUndef(OvProgram *pProgram) OV_NOEXCEPT;
/* None text gives an undefined record; otherwise a string record of the text's length holding a
   copy of the text plus a terminating zero (no bytes for the empty text). None when memory runs
   out. */
OV_API OvData *orvela_NewOvString(OvProgram *pProgram, const char *pszText) OV_NOEXCEPT;
/* None data gives an undefined record; otherwise a string record of [cbBytes] bytes copied from
   [pBytes] plus a terminating zero (no bytes for length 0). None when memory runs out or the
   length is negative. */
OV_API OvData *orvela_NewOvBytes(OvProgram *pProgram, long cbBytes, const void *pBytes) OV_NOEXCEPT;
/* Releases a string's bytes and the record; nothing for none. */
OV_API void orvela_DestroyOvData(OvProgram *pProgram, OvData *pData) OV_NOEXCEPT;

/* An argument list: one record per letter of [pszFormat], the letters taking their values from
   the variable arguments in order (either case; every other character is ignored):
     i  an int64_t (cast integer literals)     integer record
     r  a double                               real record
     s  a const char * text or none            string of the text's bytes, exactly its length
                                               and no terminating zero; none: length 0, no bytes
     b  a long length, then a pointer or none  string of that many bytes; none: undefined record
     u  nothing                                undefined record
   None for a format without letters, for no format, for a negative length or when memory runs
   out (what was made is released then). */
OV_API OvData *orvela_NewOvArgs(OvProgram *pProgram, const char *pszFormat, ...) OV_NOEXCEPT;
/* Releases the bytes of every string among the first [cArgs] records, then the list. */
OV_API void orvela_DestroyOvArgs(OvProgram *pProgram, OvData *pArgs, long cArgs) OV_NOEXCEPT;

/* ---- calling ---- */

/* The start node of the user function or subroutine stored as [pszName] (lower case, with its
   name-space prefix: "main::add"), or 0. */
OV_API long orvela_LookupFunctionByName(OvProgram *pProgram, const char *pszName) OV_NOEXCEPT;
/* The serial number of the global variable stored as [pszName] ("main::total"), or 0 (also when
   nothing is built). */
OV_API long orvela_LookupVariableByName(OvProgram *pProgram, const char *pszName) OV_NOEXCEPT;

/* Runs the function starting at [lEntryNode] without arguments; its result is released. The
   error code. */
OV_API int orvela_Call(OvProgram *pProgram, long lEntryNode) OV_NOEXCEPT;
/* Runs it with arguments made from [pszFormat] as orvela_NewOvArgs reads it, each a new variable
   (s: none gives the empty string; b: none data gives the empty string; u: an undefined
   argument). Changes the function makes to its arguments are not reported back; its result is
   released. The error code (131 for a negative length). */
OV_API int orvela_CallArg(OvProgram *pProgram, long lEntryNode, const char *pszFormat, ...) OV_NOEXCEPT;
/* Runs it with the [cArgs] records of [pArgs] as arguments (passed by reference). [pReturnValue]
   (may be none) becomes undefined and, when the call succeeds, takes the function's result: an
   integer, a real or a string (a copy with a terminating zero); any other kind leaves it
   undefined. When the call succeeds every argument record takes the value its argument has now,
   so assignments to parameters come back; when it fails the argument records are left as they
   were. The error code. */
OV_API int orvela_CallArgEx(OvProgram *pProgram, long lEntryNode, OvData *pReturnValue, long cArgs,
                            OvData *pArgs) OV_NOEXCEPT;

/* ---- global variables (serial numbers 1 to the program's number of global variables) ---- */

/* The OvData type of the variable's current value: OV_LONG, OV_DOUBLE, OV_STRING, else
   OV_UNDEF (also for an array, a reference, an empty slot or a serial out of range). */
OV_API int orvela_GetVariableType(OvProgram *pProgram, long lSerial) OV_NOEXCEPT;
/* Stores into [*ppData] a new record with a copy of the value (an integer, a real, or a string's
   bytes plus a terminating zero; undefined for anything else). 0, 1 when the record cannot be
   allocated, 131 for a serial out of range or no place. */
OV_API int orvela_GetVariable(OvProgram *pProgram, long lSerial, OvData **ppData) OV_NOEXCEPT;
/* Gives the variable a new value by [iType]: OV_UNDEF empty, OV_DOUBLE [dSetValue], OV_LONG
   [lSetValue], OV_STRING [lSetLength] bytes from [pszSetValue], 4 the zero-terminated text
   [pszSetValue]; the old value is released. 0; 1 when memory runs out (the old value is kept);
   131 for a serial out of range, another type, a negative length or a none text with a length. */
OV_API int orvela_SetVariable(OvProgram *pProgram, long lSerial, int iType, int64_t lSetValue, double dSetValue,
                              const char *pszSetValue, long lSetLength) OV_NOEXCEPT;

/* ---- statically linked modules ---- */

/* Call, for every module of StaticallyLinkedModules in table order, every entry of its function
   table named exactly "_init" (or "_fini"), without arguments. A host that links modules
   statically calls these once at its start and once at its end. */
OV_API void orvela_InitStaticModules(void) OV_NOEXCEPT;
OV_API void orvela_FinishStaticModules(void) OV_NOEXCEPT;

OV_END_DECLS

#endif
