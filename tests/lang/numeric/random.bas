' RND gives the C library's raw integers as doubles; RANDOMIZE with a number repeats a sequence.
randomize 42
a = rnd()
b = rnd()
randomize 42
print isreal(a), " ", a = rnd(), " ", b = rnd(), " ", a >= 0, " ", int(a) = a, "\n"
' expect: -1 -1 -1 -1 -1
randomize
randomize undef
c = rnd
print c >= 0, "\n"
' expect: -1
