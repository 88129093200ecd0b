EMPTY: ""
PATH: C:/x
A: 1
B: between
A: 2
INNER: keep "these" quotes  
 SPACED NAME :v
: nameless
BLOCK:
  ""
  "  padded "
  TAG: looks like a tag
"/:"
GONE: x
GONE:
/:
