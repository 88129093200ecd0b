package com.quillfen.wizard.platform.solaris.util;

/** Test stand-in declaring the environment natives (static methods). */
public class Environment {
    static {
        System.loadLibrary("solarisfileservice");
    }

    public static native String getenv(String name);
    public static native void putenv(String assignment);
}
