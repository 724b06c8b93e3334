/* Operating-system layer: files, status, locks, directories, owners and times, host names and TCP,
   processes, the traditional password hash and sleeping. Plain functions that keep no state and
   report failure through their results.

   Names passed as `char *` may be changed during the call (a trailing separator is cut and put
   back, or every "\" is turned into "/" for good, as noted at each function); pass writable
   buffers there. */
#ifndef ORVELA_FILESYS_H
#define ORVELA_FILESYS_H

#include <dirent.h>
#include <stdio.h>

#include "orvela/ovapi.h"
#include "orvela/dynlolib.h"

struct hostent;

OV_BEGIN_DECLS

/* Lock types understood by file_flock and file_lock (flock-style numbers). */
#define FILE_LOCK_SHARED 1
#define FILE_LOCK_EXCLUSIVE 2
#define FILE_LOCK_SHARED_NB 5    /* treated exactly like FILE_LOCK_SHARED */
#define FILE_LOCK_EXCLUSIVE_NB 6 /* treated exactly like FILE_LOCK_EXCLUSIVE */
#define FILE_LOCK_RELEASE 8

/* Results of file_CreateProcessEx. */
#define FILE_PROCESS_FINISHED 0
#define FILE_PROCESS_TIMEOUT 2

/* ---- files and file status ---- */

/* Opens a stream; NULL on failure or for an empty name. */
OV_API FILE *file_fopen(const char *pszFileName, const char *pszOpenMode) OV_NOEXCEPT;
/* Closes the stream; the system's result (0 or EOF). */
OV_API int file_fclose(FILE *fp) OV_NOEXCEPT;

/* Status queries. A trailing "/" (file_size and the times) or a trailing "/" or "\" (isdir, isreg,
   exists) is cut for the call and put back before returning. */
OV_API long file_size(char *pszFileName) OV_NOEXCEPT;          /* size in bytes; 0 when there is no such file */
OV_API long file_time_accessed(char *pszFileName) OV_NOEXCEPT; /* seconds since 1970-01-01 UTC; 0 on failure */
OV_API long file_time_modified(char *pszFileName) OV_NOEXCEPT;
OV_API long file_time_created(char *pszFileName) OV_NOEXCEPT; /* the status-change time */
OV_API int file_isdir(char *pszFileName) OV_NOEXCEPT;         /* -1 true, 0 false */
OV_API int file_isreg(char *pszFileName) OV_NOEXCEPT;         /* -1 true, 0 false */
OV_API int file_exists(char *pszFileName) OV_NOEXCEPT;        /* -1 true, 0 false */

/* Truncates (or extends) the file under the stream to lNewFileSize bytes; 0 or -1. */
OV_API int file_truncate(FILE *fp, long lNewFileSize) OV_NOEXCEPT;

OV_API int file_fgetc(FILE *fp) OV_NOEXCEPT;
OV_API int file_fputc(int c, FILE *fp) OV_NOEXCEPT;
OV_API int file_feof(FILE *fp) OV_NOEXCEPT;
OV_API int file_ferror(FILE *fp) OV_NOEXCEPT;
/* Block transfer; the number of elements transferred. */
OV_API long file_fread(void *pBuffer, long lSize, long lCount, FILE *fp) OV_NOEXCEPT;
OV_API long file_fwrite(const void *pBuffer, long lSize, long lCount, FILE *fp) OV_NOEXCEPT;

/* Streams make no text/binary difference here: these do nothing. */
OV_API void file_setmode(FILE *fp, int mode) OV_NOEXCEPT;
OV_API void file_binmode(FILE *fp) OV_NOEXCEPT;
OV_API void file_textmode(FILE *fp) OV_NOEXCEPT;

/* ---- locking (blocking record locks on the stream's descriptor) ---- */

/* Locks from offset 0 for 0xFFFF0000 bytes; 0 or -1 (also -1 at once for an unknown type). */
OV_API int file_flock(FILE *fp, int iLockType) OV_NOEXCEPT;
/* Locks lLength bytes from lStart; 0 or -1. */
OV_API int file_lock(FILE *fp, int iLockType, long lStart, long lLength) OV_NOEXCEPT;

/* ---- directories and names (every "\" in the name is turned into "/", in place) ---- */

OV_API int file_mkdir(char *pszDirectoryName) OV_NOEXCEPT;         /* one directory, mode 0777 & ~umask; 0 or -1 */
OV_API int file_rmdir(char *pszDirectoryName) OV_NOEXCEPT;         /* an empty directory; 0 or -1 */
OV_API int file_remove(char *pszFileName) OV_NOEXCEPT;             /* a file or an empty directory; 0 or -1 */
OV_API int file_MakeDirectory(char *pszDirectoryName) OV_NOEXCEPT; /* every missing directory of the path; 0 or -1 */
OV_API int file_deltree(char *pszDirectoryName) OV_NOEXCEPT;       /* a directory and all below it; 0 or -1 */

/* The second argument is ignored. NULL when the directory cannot be opened. */
OV_API DIR *file_opendir(const char *pszDirectoryName, void *pIgnored) OV_NOEXCEPT;
/* The next entry (d_name holds its name), NULL at the end. */
OV_API struct dirent *file_readdir(DIR *pDirectory) OV_NOEXCEPT;
OV_API int file_closedir(DIR *pDirectory) OV_NOEXCEPT;

/* Stores the current working directory; 0, or -1 when it does not fit or cannot be had. */
OV_API int file_curdir(char *pszBuffer, long cbBuffer) OV_NOEXCEPT;
/* Changes the working directory of the whole process; 0 or -1. */
OV_API int file_chdir(const char *pszDirectoryName) OV_NOEXCEPT;

/* ---- owners and times ---- */

/* 0; 41 when the user does not exist; 43 when the owner cannot be changed. */
OV_API int file_chown(const char *pszFileName, const char *pszOwner) OV_NOEXCEPT;
/* 0; 1 when the status or the owner's name cannot be had or the name does not fit in cbOwnerBuffer
   (it needs its length plus 1 bytes). */
OV_API int file_getowner(const char *pszFileName, char *pszOwnerBuffer, long cbOwnerBuffer) OV_NOEXCEPT;
/* Times are seconds since 1970-01-01 00:00 UTC. */
OV_API int file_SetCreateTime(const char *pszFileName, long lTime) OV_NOEXCEPT; /* does nothing; 0 */
OV_API int file_SetModifyTime(const char *pszFileName, long lTime) OV_NOEXCEPT; /* 0 or 46 */
OV_API int file_SetAccessTime(const char *pszFileName, long lTime) OV_NOEXCEPT; /* 0 or 47 */

/* ---- network ---- */

OV_API int file_gethostname(char *pszBuffer, long cbBuffer) OV_NOEXCEPT; /* 0 or -1 */
/* Resolves "host" or "host:port" (the host part only) into *pHost (a struct hostent from
   <netdb.h>; its pointers refer to the resolver's static storage); 0, or 1 when unknown. */
OV_API int file_gethost(const char *pszHost, struct hostent *pHost) OV_NOEXCEPT;
/* Connects a TCP stream socket to "host:port". 0; 1 when there is no ":" or the port is not all
   digits; file_gethost's result when the host is unknown; -1 when connecting fails. The socket
   is stored in *pSocket as soon as it is created. */
OV_API int file_tcpconnect(int *pSocket, const char *pszRemoteSocket) OV_NOEXCEPT;
OV_API long file_tcpsend(int sClient, const void *pBuffer, long cbBuffer, int iFlags) OV_NOEXCEPT; /* bytes, or -1 */
OV_API long file_tcprecv(int sClient, void *pBuffer, long cbBuffer, int iFlags) OV_NOEXCEPT;       /* bytes, 0, or -1 */
/* Shuts both directions down and closes; 0, or 1 when the shutdown fails (the socket stays open). */
OV_API int file_tcpclose(int sClient) OV_NOEXCEPT;

/* ---- processes ---- */

/* Starts the program of the command line (arguments split at spaces, "..." quoted parts, the
   program searched along PATH) without waiting; the new process id, or -1. */
OV_API long file_CreateProcess(const char *pszCommandLine) OV_NOEXCEPT;
/* Starts the program and waits for it up to lTimeOut seconds in one-second steps.
   FILE_PROCESS_FINISHED (exit code stored) or FILE_PROCESS_TIMEOUT (process id stored, the
   process keeps running); -1 (nothing stored) when no process could be created. */
OV_API int file_CreateProcessEx(const char *pszCommandLine, long lTimeOut, unsigned long *plPid,
                                unsigned long *plExitCode) OV_NOEXCEPT;
/* One look without waiting: 1 when the process has ended normally (its exit code stored), else 0. */
OV_API int file_waitpid(long lPid, unsigned long *plExitCode) OV_NOEXCEPT;
/* Sends SIGKILL; 0 or -1. */
OV_API int file_killproc(long lPid) OV_NOEXCEPT;
/* Sleeps; the unslept remainder in seconds. */
OV_API long sys_sleep(long lSeconds) OV_NOEXCEPT;

/* ---- password hash ---- */

/* Traditional DES crypt(3) of the first 8 key characters with the first two salt characters (a
   missing one is taken as "A"). Writes 13 characters and a NUL into pszResult (at least 14 bytes)
   and returns pszResult. */
OV_API char *file_fcrypt(const char *pszKey, const char *pszSalt, char *pszResult) OV_NOEXCEPT;

OV_END_DECLS

#endif
