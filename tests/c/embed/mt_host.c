/* A multi-threaded embedding host in plain C: one process object holds the configuration, the
   support table and the module keeper; four threads run a program of their own several times,
   each on an object of its own that shares the process object's. The program calls a function of
   a module that asks to be kept, many times per run. The library must be mapped once for all,
   stay mapped while the threads run (every run's unload hands its copy of the module to the
   keeper, nothing is shut down), and go only when the host shuts the kept modules down. */
#define _GNU_SOURCE
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "mt_events.h"
#include "orvela/config.h"
#include "orvela/orvela.h"

/* Counted by the module (mt_keepmod.c), which finds it in this executable. */
__attribute__((visibility("default"))) MtEvents mt_events;

enum { kThreads = 4, kRuns = 5 };

static const char source[] = "declare sub add alias \"mt_add\" lib \"ovmtkeep\"\n"
                             "s = 0\n"
                             "for i = 1 to 2000\n"
                             "  s = add(s, 1)\n"
                             "next i\n"
                             "print s\n";
static const char expected[] = "2000";
static const long kCallsPerRun = 2000;

typedef struct Worker {
  OvProgram *process;
  int failures;
  char out[64];
  size_t length;
} Worker;

static void capture(char c, void *embed_pointer) {
  Worker *w = (Worker *)embed_pointer;
  if (w->length + 1 < sizeof w->out) w->out[w->length++] = c;
  w->out[w->length] = 0;
}

/* A fresh object sharing the process object's settings, with [source] built. */
static OvProgram *sharingObject(OvProgram *process, Worker *w) {
  OvProgram *program = orvela_new(malloc, free);
  if (!program) return NULL;
  orvela_SetEmbedPointer(program, w);
  orvela_SetStdout(program, capture);
  if (orvela_SetProcessOvObject(program, process) != 0 ||
      orvela_LoadProgramString(program, source, (long)strlen(source)) != 0) {
    orvela_destroy(program);
    return NULL;
  }
  return program;
}

static int runOnce(OvProgram *program, Worker *w) {
  w->length = 0;
  w->out[0] = 0;
  int rc = orvela_Run(program, "");
  if (rc != 0 || strcmp(w->out, expected) != 0) {
    fprintf(stderr, "a run gave %d and \"%s\"\n", rc, w->out);
    return 1;
  }
  return 0;
}

/* Several runs on one object: each run after the first unloads the previous run's modules. */
static void *work(void *argument) {
  Worker *w = (Worker *)argument;
  OvProgram *program = sharingObject(w->process, w);
  if (!program) {
    w->failures++;
    return NULL;
  }
  for (int r = 0; r < kRuns; ++r) w->failures += runOnce(program, w);
  orvela_destroy(program);
  return NULL;
}

static int failures;

static void check(const char *what, long actual, long wanted) {
  if (actual == wanted) return;
  fprintf(stderr, "%s: %ld, wanted %ld\n", what, actual, wanted);
  ++failures;
}

/* A configuration naming the module folder, compiled into [binary] in the folder [dir]. */
static int writeConfiguration(const char *dir, char *binary, size_t size) {
  char text[512];
  snprintf(text, sizeof text, "%s/conf.txt", dir);
  snprintf(binary, size, "%s/conf.bin", dir);
  FILE *fp = fopen(text, "w");
  if (!fp) return 1;
  fprintf(fp, "module \"%s/\"\n", MT_MODULE_DIR);
  fclose(fp);
  CompiledConfig config;
  cft_init(&config, NULL, NULL, NULL);
  int rc = cft_ReadTextConfig(&config, text) || cft_WriteConfig(&config, binary);
  cft_DropConfig(&config);
  remove(text);
  return rc;
}

int main(void) {
  char dir[] = "/tmp/ovmthostXXXXXX";
  char binary[512];
  if (!mkdtemp(dir) || writeConfiguration(dir, binary, sizeof binary)) return 1;
  OvProgram *process = orvela_new(malloc, free);
  if (!process || orvela_LoadConfiguration(process, binary) != 0) return 1;
  remove(binary);
  rmdir(dir);

  /* an object that is no process object has nothing to share */
  Worker w = {NULL, 0, {0}, 0};
  OvProgram *plain = orvela_new(malloc, free);
  check("sharing without a process object", orvela_SetProcessOvObject(plain, process), 1);
  orvela_PurgePreprocessorMemory(plain); /* has none: nothing happens */
  orvela_destroy(plain);

  check("making the process object", orvela_InitModuleInterface(process), 0);
  check("making it twice", orvela_InitModuleInterface(process), 0);

  pthread_t threads[kThreads];
  Worker workers[kThreads];
  for (int i = 0; i < kThreads; ++i) {
    workers[i] = (Worker){process, 0, {0}, 0};
    if (pthread_create(&threads[i], NULL, work, &workers[i]) != 0) return 1;
  }
  for (int i = 0; i < kThreads; ++i) {
    pthread_join(threads[i], NULL);
    failures += workers[i].failures;
  }
  const long runs = kThreads * kRuns;
  check("mappings while kept", atomic_load(&mt_events.Mapped), 1);
  check("unmappings while kept", atomic_load(&mt_events.Unmapped), 0);
  check("boots", atomic_load(&mt_events.Boots), runs);
  check("finishes", atomic_load(&mt_events.Finishes), runs);
  check("keeps", atomic_load(&mt_events.Keeps), runs);
  check("shutdowns before the host's", atomic_load(&mt_events.Shutdowns), 0);
  check("calls", atomic_load(&mt_events.Calls), runs * kCallsPerRun);

  check("shutting down", orvela_ShutdownMtModules(process), 0);
  check("shutdowns", atomic_load(&mt_events.Shutdowns), runs);
  check("unmappings after the shutdown", atomic_load(&mt_events.Unmapped), 1);
  check("shutting down again", orvela_ShutdownMtModules(process), 0);
  check("shutdowns after shutting down again", atomic_load(&mt_events.Shutdowns), runs);

  /* a copy kept after the shutdown is shut down when the process object goes; the process object
     itself runs nothing */
  OvProgram *late = sharingObject(process, &w);
  if (!late) return 1;
  failures += runOnce(late, &w);
  orvela_destroy(late);
  check("kept after the shutdown", atomic_load(&mt_events.Keeps), runs + 1);
  check("a process object running", orvela_LoadProgramString(process, source, (long)strlen(source)) == 0 &&
                                        orvela_Run(process, "") == 1, 1);
  orvela_destroy(process);
  check("shutdowns at the end", atomic_load(&mt_events.Shutdowns), runs + 1);
  check("unmappings at the end", atomic_load(&mt_events.Unmapped), 2);

  if (failures == 0) puts("ok");
  return failures != 0;
}
