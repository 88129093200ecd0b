package com.marrowby.wizard.platform.linux;

import com.quillfen.wizard.service.ServiceException;

/**
 * Test stand-in declaring the Linux commands natives (static methods). Only
 * addUser throws: the service exception of the installer runtime.
 */
public class GenericLinuxCommands {
    static {
        System.loadLibrary("linuxcommands");
    }

    public static native void chown(String path, String owner, String group);
    public static native void chmod(String path, int mode);
    public static native int statGetAttributes(String path);
    public static native String statGetFileOwner(String path);
    public static native String statGetFileOwnerGroup(String path);
    public static native long statGetFileSize(String path);
    public static native void setFileModified(String path, long time);
    public static native void sleep(int seconds);
    public static native void addUser(String name, String password, int uid, int gid,
                                      String comment, String home) throws ServiceException;
}
