namespace launcher_placeholder { int unused = 0; }
