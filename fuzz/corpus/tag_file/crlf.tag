A: 1
B:
  x
  "y "" z"
/:
