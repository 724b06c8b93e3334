// The environment of a run: ENVIRON (by name or by index, through the embedder's environment
// function when one is installed), COMMAND() (the run's command-line text) and HOSTNAME().
#include <cstdlib>
#include <cstring>

#include "commands/fileio_hooks.h"
#include "commands/call.h"
#include "orvela/report.h"

extern char **environ;

namespace fh = fileio_hook;

namespace {

constexpr size_t kNameMax = 255;
constexpr long kHostNameSize = 256;

// The n-th entry of the process environment, counting from 0; none outside it.
const char *environmentEntry(int64_t n) {
  if (n < 0 || !environ) return nullptr;
  for (int64_t i = 0; environ[i]; ++i)
    if (i == n) return environ[i];
  return nullptr;
}

} // namespace

extern "C" {

void COMMAND_ENVIRON(ExecuteObject *pEo) noexcept {
  Call c(pEo);
  Variable *v = c.followed();
  if (!v) return;
  const char *text = nullptr;
  if (v->Type == VTYPE_LONG) {
    if (pEo->EnvironmentFunction)
      text = pEo->EnvironmentFunction(pEo->EmbedPointer, nullptr, static_cast<long>(v->Value.Long));
    else
      text = environmentEntry(v->Value.Long);
  } else {
    Variable *s = memory_DupMortalize(pEo->Memory, v, c.mortals(), c.errorWord());
    if (c.failed()) return;
    if (!(s = execute_Convert2String(pEo, s, c.mortals()))) {
      c.fail(OV_ERR_NO_MEMORY);
      return;
    }
    char name[kNameMax + 1];
    const size_t n = s->Size < kNameMax ? s->Size : kNameMax;
    if (n) std::memcpy(name, s->Value.Bytes, n);
    name[n] = 0;
    if (pEo->EnvironmentFunction)
      text = pEo->EnvironmentFunction(pEo->EmbedPointer, name, 0);
    else
      text = std::getenv(name);
  }
  if (text) c.returnText(text);
}

void COMMAND_COMMANDF(ExecuteObject *pEo) noexcept {
  Call c(pEo);
  if (pEo->CommandLine) c.returnText(pEo->CommandLine);
}

void COMMAND_HOSTNAME(ExecuteObject *pEo) noexcept {
  Call c(pEo);
  char buffer[kHostNameSize] = {};
  if (fh::via_gethostname(pEo, buffer, kHostNameSize) != 0) return;
  buffer[kHostNameSize - 1] = 0;
  c.returnText(buffer);
}

} // extern "C"
