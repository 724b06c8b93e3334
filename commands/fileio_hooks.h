// The file, directory, network and process operations of the built-in commands, one inline
// function per entry of the run's hook table, each taking the run first and named after its
// entry. Each calls the run's entry, so that an embedder's replacement is what the commands
// reach; an empty entry (or a run without a table) reaches the default hook of the same name,
// which applies the run's access check before the operating-system layer. Call them qualified
// (fileio_hook::), since the default hooks carry the same names. C++ only, never in a public
// header.
#ifndef ORVELA_COMMANDS_FILEIO_HOOKS_H
#define ORVELA_COMMANDS_FILEIO_HOOKS_H

#include <dirent.h>
#include <netdb.h>
#include <cstdio>

#include "orvela/execute.h"
#include "orvela/filesys.h"
#include "orvela/support.h"

namespace fileio_hook {

// The run's entry [entry] when it is set, else the default hook [fallback]; both get the run
// and [args].
template <typename Entry, typename Fallback, typename... Args>
inline auto viaTable(ExecuteObject *pEo, Entry HookTable::*entry, Fallback fallback, Args... args) {
  HookTable *table = pEo ? pEo->HookTable : nullptr;
  if (table && table->*entry) return (table->*entry)(pEo, args...);
  return fallback(pEo, args...);
}

inline FILE *hook_fopen(ExecuteObject *pEo, const char *name, const char *mode) {
  return viaTable(pEo, &HookTable::hook_fopen, ::hook_fopen, name, mode);
}
inline int hook_fclose(ExecuteObject *pEo, FILE *fp) {
  return viaTable(pEo, &HookTable::hook_fclose, ::hook_fclose, fp);
}
inline long hook_size(ExecuteObject *pEo, char *name) {
  return viaTable(pEo, &HookTable::hook_size, ::hook_size, name);
}
inline long hook_time_accessed(ExecuteObject *pEo, char *name) {
  return viaTable(pEo, &HookTable::hook_time_accessed, ::hook_time_accessed, name);
}
inline long hook_time_modified(ExecuteObject *pEo, char *name) {
  return viaTable(pEo, &HookTable::hook_time_modified, ::hook_time_modified, name);
}
inline long hook_time_created(ExecuteObject *pEo, char *name) {
  return viaTable(pEo, &HookTable::hook_time_created, ::hook_time_created, name);
}
inline int hook_isdir(ExecuteObject *pEo, char *name) {
  return viaTable(pEo, &HookTable::hook_isdir, ::hook_isdir, name);
}
inline int hook_isreg(ExecuteObject *pEo, char *name) {
  return viaTable(pEo, &HookTable::hook_isreg, ::hook_isreg, name);
}
inline int hook_exists(ExecuteObject *pEo, char *name) {
  return viaTable(pEo, &HookTable::hook_exists, ::hook_exists, name);
}
inline int hook_truncate(ExecuteObject *pEo, FILE *fp, long length) {
  return viaTable(pEo, &HookTable::hook_truncate, ::hook_truncate, fp, length);
}
inline int hook_fgetc(ExecuteObject *pEo, FILE *fp) {
  return viaTable(pEo, &HookTable::hook_fgetc, ::hook_fgetc, fp);
}
inline int hook_fputc(ExecuteObject *pEo, int c, FILE *fp) {
  return viaTable(pEo, &HookTable::hook_fputc, ::hook_fputc, c, fp);
}
inline int hook_feof(ExecuteObject *pEo, FILE *fp) {
  return viaTable(pEo, &HookTable::hook_feof, ::hook_feof, fp);
}
inline void hook_binmode(ExecuteObject *pEo, FILE *fp) {
  viaTable(pEo, &HookTable::hook_binmode, ::hook_binmode, fp);
}
inline void hook_textmode(ExecuteObject *pEo, FILE *fp) {
  viaTable(pEo, &HookTable::hook_textmode, ::hook_textmode, fp);
}
inline int hook_flock(ExecuteObject *pEo, FILE *fp, int type) {
  return viaTable(pEo, &HookTable::hook_flock, ::hook_flock, fp, type);
}
inline int hook_lock(ExecuteObject *pEo, FILE *fp, int type, long start, long length) {
  return viaTable(pEo, &HookTable::hook_lock, ::hook_lock, fp, type, start, length);
}
inline int hook_rmdir(ExecuteObject *pEo, char *name) {
  return viaTable(pEo, &HookTable::hook_rmdir, ::hook_rmdir, name);
}
inline int hook_remove(ExecuteObject *pEo, char *name) {
  return viaTable(pEo, &HookTable::hook_remove, ::hook_remove, name);
}
inline int hook_deltree(ExecuteObject *pEo, char *name) {
  return viaTable(pEo, &HookTable::hook_deltree, ::hook_deltree, name);
}
inline int hook_MakeDirectory(ExecuteObject *pEo, char *name) {
  return viaTable(pEo, &HookTable::hook_MakeDirectory, ::hook_MakeDirectory, name);
}
inline DIR *hook_opendir(ExecuteObject *pEo, const char *name) {
  return viaTable(pEo, &HookTable::hook_opendir, ::hook_opendir, name, static_cast<void *>(nullptr));
}
inline struct dirent *hook_readdir(ExecuteObject *pEo, DIR *dir) {
  return viaTable(pEo, &HookTable::hook_readdir, ::hook_readdir, dir);
}
inline int hook_closedir(ExecuteObject *pEo, DIR *dir) {
  return viaTable(pEo, &HookTable::hook_closedir, ::hook_closedir, dir);
}
inline int hook_curdir(ExecuteObject *pEo, char *buffer, long size) {
  return viaTable(pEo, &HookTable::hook_curdir, ::hook_curdir, buffer, size);
}
inline int hook_chdir(ExecuteObject *pEo, const char *name) {
  return viaTable(pEo, &HookTable::hook_chdir, ::hook_chdir, name);
}
inline int hook_chown(ExecuteObject *pEo, const char *name, const char *owner) {
  return viaTable(pEo, &HookTable::hook_chown, ::hook_chown, name, owner);
}
inline int hook_SetCreateTime(ExecuteObject *pEo, const char *name, long t) {
  return viaTable(pEo, &HookTable::hook_SetCreateTime, ::hook_SetCreateTime, name, t);
}
inline int hook_SetModifyTime(ExecuteObject *pEo, const char *name, long t) {
  return viaTable(pEo, &HookTable::hook_SetModifyTime, ::hook_SetModifyTime, name, t);
}
inline int hook_SetAccessTime(ExecuteObject *pEo, const char *name, long t) {
  return viaTable(pEo, &HookTable::hook_SetAccessTime, ::hook_SetAccessTime, name, t);
}
inline int hook_gethostname(ExecuteObject *pEo, char *buffer, long size) {
  return viaTable(pEo, &HookTable::hook_gethostname, ::hook_gethostname, buffer, size);
}
inline int hook_tcpconnect(ExecuteObject *pEo, int *socket, const char *address) {
  return viaTable(pEo, &HookTable::hook_tcpconnect, ::hook_tcpconnect, socket, address);
}
inline long hook_tcpsend(ExecuteObject *pEo, int socket, const void *data, long length, int flags) {
  return viaTable(pEo, &HookTable::hook_tcpsend, ::hook_tcpsend, socket, data, length, flags);
}
inline long hook_tcprecv(ExecuteObject *pEo, int socket, void *buffer, long size, int flags) {
  return viaTable(pEo, &HookTable::hook_tcprecv, ::hook_tcprecv, socket, buffer, size, flags);
}
inline int hook_tcpclose(ExecuteObject *pEo, int socket) {
  return viaTable(pEo, &HookTable::hook_tcpclose, ::hook_tcpclose, socket);
}
inline int hook_killproc(ExecuteObject *pEo, long pid) {
  return viaTable(pEo, &HookTable::hook_killproc, ::hook_killproc, pid);
}
inline int hook_getowner(ExecuteObject *pEo, const char *name, char *buffer, long size) {
  return viaTable(pEo, &HookTable::hook_getowner, ::hook_getowner, name, buffer, size);
}
inline char *hook_fcrypt(ExecuteObject *pEo, const char *key, const char *salt, char *out) {
  return viaTable(pEo, &HookTable::hook_fcrypt, ::hook_fcrypt, key, salt, out);
}
inline long hook_CreateProcess(ExecuteObject *pEo, const char *command_line) {
  return viaTable(pEo, &HookTable::hook_CreateProcess, ::hook_CreateProcess, command_line);
}
inline int hook_CreateProcessEx(ExecuteObject *pEo, const char *command_line, long limit, unsigned long *pid, unsigned long *exit_code) {
  return viaTable(pEo, &HookTable::hook_CreateProcessEx, ::hook_CreateProcessEx, command_line, limit, pid, exit_code);
}
inline int hook_waitpid(ExecuteObject *pEo, long pid, unsigned long *exit_code) {
  return viaTable(pEo, &HookTable::hook_waitpid, ::hook_waitpid, pid, exit_code);
}

}  // namespace fileio_hook

#endif
