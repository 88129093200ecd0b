INSTRUCTIONS:
  // Use the JVM at the place the descriptor names, if it is suitable.
  VERIFY 0 1 10
  JMP0 @N1@ end
  ILAUNCH 10 0
  :end
/:
