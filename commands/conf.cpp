// The built-in function CONF: a program reads one value of the compiled configuration by its
// dotted key. A key is hidden, with everything below it, when the same level also holds the name
// with a leading "$".
#include <cstring>
#include <string>

#include "commands/flow_support.h"
#include "orvela/config.h"
#include "orvela/report.h"

namespace {

// True when one of the guard keys $a, a.$b, a.b.$c ... of [key] exists.
bool isGuarded(const CompiledConfig *config, const std::string &key) {
  std::string guard;
  size_t start = 0;
  for (;;) {
    size_t dot = key.find('.', start);
    guard.assign(key, 0, start);
    guard += '$';
    guard.append(key, start, dot == std::string::npos ? std::string::npos : dot - start);
    if (cft_FindNode(config, 1, guard.c_str())) return true;
    if (dot == std::string::npos) return false;
    start = dot + 1;
  }
}

}  // namespace

extern "C" void COMMAND_CONF(ExecuteObject *pEo) noexcept {
  MortalList *result_list = pEo->OpMortals;
  Mortals mortals(pEo);
  FunctionArgs args(pEo);
  int error = 0;
  Variable *key_value = flow_Copy(pEo, args.Next(), mortals.list(), &error);
  if (error) {
    pEo->ErrorCode = error;
    return;
  }
  key_value = execute_Convert2String(pEo, key_value, mortals.list());
  if (!key_value) {
    pEo->ErrorCode = OV_ERR_NO_MEMORY;
    return;
  }
  const CompiledConfig *config = pEo->Configuration;
  try {
    std::string key(reinterpret_cast<const char *>(key_value->Value.Bytes), key_value->Size);
    key.resize(std::strlen(key.c_str()));  // the key ends at its first zero byte
    if (!config || isGuarded(config, key)) {
      pEo->ErrorCode = OV_ERR_OUT_OF_RANGE;
      return;
    }
    CFT_NODE node = 0;
    const char *text = nullptr;
    int64_t integer = 0;
    double real = 0;
    int kind = 0;
    if (cft_GetEx(config, key.c_str(), &node, &text, &integer, &real, &kind) != CFT_ERROR_SUCCESS) {
      pEo->ErrorCode = OV_ERR_OUT_OF_RANGE;
      return;
    }
    Variable *result = nullptr;
    switch (kind) {
      case CFT_NODE_INTEGER:
        if ((result = memory_NewMortalLong(pEo->Memory, result_list))) result->Value.Long = integer;
        break;
      case CFT_NODE_REAL:
        if ((result = memory_NewMortalDouble(pEo->Memory, result_list))) result->Value.Double = real;
        break;
      case CFT_NODE_STRING: {
        size_t length = std::strlen(text);
        if ((result = memory_NewMortalString(pEo->Memory, length, result_list)) && length)
          std::memcpy(result->Value.Bytes, text, length);
        break;
      }
      default:
        pEo->ErrorCode = OV_ERR_OUT_OF_RANGE;
        return;
    }
    if (!result) {
      pEo->ErrorCode = OV_ERR_NO_MEMORY;
      return;
    }
    pEo->OpResult = result;
  } catch (...) {
    pEo->ErrorCode = OV_ERR_NO_MEMORY;
  }
}
