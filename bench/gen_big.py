#!/usr/bin/env python3
"""Writes big.bas, big.lua and big.py of about N source lines (default 20000) into DIR (default
the current directory): the same functions and calls in each language, for measuring how fast a
source is read, analysed and built.  bench/gen_big.py [N] [DIR]"""
import os
import sys

n = int(sys.argv[1]) if len(sys.argv) > 1 else 20000
out = sys.argv[2] if len(sys.argv) > 2 else '.'
os.makedirs(out, exist_ok=True)
blocks = n // 11
with open(os.path.join(out, 'big.bas'), 'w') as f:
    for i in range(blocks):
        f.write(f'function f{i}(a, b)\n  local c\n  c = a * {i} + b\n  if c > 100 then\n    c = c - {i}\n'
                f'  else\n    c = c + 1\n  end if\n  f{i} = c & "x{i}"\nend function\nx{i} = f{i}({i}, 2)\n')
    f.write('print x0, " ", x%d, "\\n"\n' % (blocks - 1))
with open(os.path.join(out, 'big.lua'), 'w') as f:
    for i in range(blocks):
        f.write(f'function f{i}(a, b)\n  local c\n  c = a * {i} + b\n  if c > 100 then\n    c = c - {i}\n'
                f'  else\n    c = c + 1\n  end\n  return c .. "x{i}"\nend\nx{i} = f{i}({i}, 2)\n')
    f.write('print(x0, x%d)\n' % (blocks - 1))
with open(os.path.join(out, 'big.py'), 'w') as f:
    for i in range(blocks):
        f.write(f'def f{i}(a, b):\n  c = None\n  c = a * {i} + b\n  if c > 100:\n    c = c - {i}\n'
                f'  else:\n    c = c + 1\n  \n  return str(c) + "x{i}"\n\nx{i} = f{i}({i}, 2)\n')
    f.write('print(x0, x%d)\n' % (blocks - 1))
