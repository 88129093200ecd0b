package com.quillfen.wizard.platform.solaris;

/** Test stand-in declaring the file service's native methods (instance methods). */
public class SolarisFileServiceImpl {
    static {
        System.loadLibrary("solarisfileservice");
    }

    public native void chown(String path, String owner, String group);
    public native int getFileMode(String path);
    public native String getFileOwner(String path);
    public native String getFileOwnerGroup(String path);
    public native long getPartitionFreeSpace(String path);
    public native void setFileMode(String path, int mode);
    public native void setFileModified(String path, long time);
    public native void setFileTimes(String path, long t1, long t2, long t3);
}
