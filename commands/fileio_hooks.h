// The file, directory, network and process operations of the built-in commands, one inline
// function per hook-table entry, each taking the run first and named after its entry. They call
// the operating-system layer directly for now; when the run's hook table carries the entries,
// these are the only place to change. C++ only, never in a public header.
#ifndef ORVELA_COMMANDS_FILEIO_HOOKS_H
#define ORVELA_COMMANDS_FILEIO_HOOKS_H

#include <dirent.h>
#include <netdb.h>
#include <cstdio>

#include "orvela/execute.h"
#include "orvela/filesys.h"

namespace fileio_hook {

inline FILE *hook_fopen(ExecuteObject *, const char *name, const char *mode) { return file_fopen(name, mode); }
inline int hook_fclose(ExecuteObject *, FILE *fp) { return file_fclose(fp); }
inline long hook_size(ExecuteObject *, char *name) { return file_size(name); }
inline long hook_time_accessed(ExecuteObject *, char *name) { return file_time_accessed(name); }
inline long hook_time_modified(ExecuteObject *, char *name) { return file_time_modified(name); }
inline long hook_time_created(ExecuteObject *, char *name) { return file_time_created(name); }
inline int hook_isdir(ExecuteObject *, char *name) { return file_isdir(name); }
inline int hook_isreg(ExecuteObject *, char *name) { return file_isreg(name); }
inline int hook_exists(ExecuteObject *, char *name) { return file_exists(name); }
inline int hook_truncate(ExecuteObject *, FILE *fp, long length) { return file_truncate(fp, length); }
inline int hook_fgetc(ExecuteObject *, FILE *fp) { return file_fgetc(fp); }
inline int hook_fputc(ExecuteObject *, int c, FILE *fp) { return file_fputc(c, fp); }
inline int hook_feof(ExecuteObject *, FILE *fp) { return file_feof(fp); }
inline void hook_binmode(ExecuteObject *, FILE *fp) { file_binmode(fp); }
inline void hook_textmode(ExecuteObject *, FILE *fp) { file_textmode(fp); }
inline int hook_flock(ExecuteObject *, FILE *fp, int type) { return file_flock(fp, type); }
inline int hook_lock(ExecuteObject *, FILE *fp, int type, long start, long length) {
  return file_lock(fp, type, start, length);
}
inline int hook_rmdir(ExecuteObject *, char *name) { return file_rmdir(name); }
inline int hook_remove(ExecuteObject *, char *name) { return file_remove(name); }
inline int hook_deltree(ExecuteObject *, char *name) { return file_deltree(name); }
inline int hook_MakeDirectory(ExecuteObject *, char *name) { return file_MakeDirectory(name); }
inline DIR *hook_opendir(ExecuteObject *, const char *name) { return file_opendir(name, nullptr); }
inline struct dirent *hook_readdir(ExecuteObject *, DIR *dir) { return file_readdir(dir); }
inline int hook_closedir(ExecuteObject *, DIR *dir) { return file_closedir(dir); }
inline int hook_curdir(ExecuteObject *, char *buffer, long size) { return file_curdir(buffer, size); }
inline int hook_chdir(ExecuteObject *, const char *name) { return file_chdir(name); }
inline int hook_chown(ExecuteObject *, const char *name, const char *owner) { return file_chown(name, owner); }
inline int hook_SetCreateTime(ExecuteObject *, const char *name, long t) { return file_SetCreateTime(name, t); }
inline int hook_SetModifyTime(ExecuteObject *, const char *name, long t) { return file_SetModifyTime(name, t); }
inline int hook_SetAccessTime(ExecuteObject *, const char *name, long t) { return file_SetAccessTime(name, t); }
inline int hook_gethostname(ExecuteObject *, char *buffer, long size) { return file_gethostname(buffer, size); }
inline int hook_tcpconnect(ExecuteObject *, int *socket, const char *address) {
  return file_tcpconnect(socket, address);
}
inline long hook_tcpsend(ExecuteObject *, int socket, const void *data, long length, int flags) {
  return file_tcpsend(socket, data, length, flags);
}
inline long hook_tcprecv(ExecuteObject *, int socket, void *buffer, long size, int flags) {
  return file_tcprecv(socket, buffer, size, flags);
}
inline int hook_tcpclose(ExecuteObject *, int socket) { return file_tcpclose(socket); }
inline int hook_killproc(ExecuteObject *, long pid) { return file_killproc(pid); }
inline int hook_getowner(ExecuteObject *, const char *name, char *buffer, long size) {
  return file_getowner(name, buffer, size);
}
inline char *hook_fcrypt(ExecuteObject *, const char *key, const char *salt, char *out) {
  return file_fcrypt(key, salt, out);
}
inline long hook_CreateProcess(ExecuteObject *, const char *command_line) { return file_CreateProcess(command_line); }
inline int hook_CreateProcessEx(ExecuteObject *, const char *command_line, long limit, unsigned long *pid,
                                unsigned long *exit_code) {
  return file_CreateProcessEx(command_line, limit, pid, exit_code);
}
inline int hook_waitpid(ExecuteObject *, long pid, unsigned long *exit_code) { return file_waitpid(pid, exit_code); }

}  // namespace fileio_hook

#endif
