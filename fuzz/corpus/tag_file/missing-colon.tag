A: 1

no colon here
