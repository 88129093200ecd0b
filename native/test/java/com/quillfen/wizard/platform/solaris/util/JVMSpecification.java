package com.quillfen.wizard.platform.solaris.util;

/** Test stand-in declaring the JVM-specification hook. */
public class JVMSpecification {
    static {
        System.loadLibrary("solarisfileservice");
    }

    public native void loadFromJVM();
}
