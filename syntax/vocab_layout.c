/* Compiled as C: the vocabulary headers are plain C, and the table records keep their layout
   (all words 64-bit, a syntax definition line 576 bytes). */
#include <stddef.h>

#include "orvela/vocab.h"

_Static_assert(sizeof(VocabSymbol) == 16, "text and code");
_Static_assert(sizeof(VocabBinary) == 16, "code and precedence");
_Static_assert(sizeof(VocabFunction) == 24, "code and argument range");
_Static_assert(sizeof(VocabConstant) == 16, "name and value");
_Static_assert(sizeof(SyntaxItem) == 40, "type, value and three construct kinds");
_Static_assert(offsetof(SyntaxLine, Matcher) == 8, "matcher after the opcode");
_Static_assert(offsetof(SyntaxLine, Items) == 16, "items after the matcher");
_Static_assert(sizeof(SyntaxLine) == 576, "a syntax definition line is 576 bytes");
_Static_assert(CMD_PRINT == 845 && KW_PRINT == 267, "codes are stored in program files");
