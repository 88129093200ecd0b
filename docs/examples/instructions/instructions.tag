INSTRUCTIONS:
  // Start the installer on a JVM of a kind we know. Without one,
  // install the JVM that the launcher file carries and use that.
  INITIALIZE_UI
  FIND_JVM 1 0
  JMP0 @N1@ install
  SET S3 = @S2@
  GOTO launch
  :install
  INSTALL_JVM 1
  JMP0 @N1@ end
  SET S3 = @S1@
  :launch
  LAUNCH @S3@ 0
  :end
/:
