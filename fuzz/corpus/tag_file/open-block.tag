A: 1
BLOCK:
  v1
  B: 2
