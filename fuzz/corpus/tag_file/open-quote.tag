A: "open
