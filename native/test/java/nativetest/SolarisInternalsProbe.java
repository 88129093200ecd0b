package nativetest;

/** Reaches the Solaris library's internal helpers through a test-only library. */
final class SolarisInternalsProbe {
    static {
        System.loadLibrary("solarisprobe");
    }

    private SolarisInternalsProbe() {
    }

    /** throwServiceException(env, codeField) */
    static native void throwCodeOnly(String codeField);

    /** throwServiceException(env, codeField, message); message may be null. */
    static native void throwWithMessage(String codeField, String message);

    /** A new string made from a JString's characters, or null when they are null. */
    static native String copyThroughJString(String text);
}
