package com.quillfen.wizard.service;

/**
 * Test stand-in for the installer runtime's service exception: the native
 * library reads its error codes from the static fields and builds it with
 * one of the two constructors.
 */
public class ServiceException extends Exception {
    private static final long serialVersionUID = 1L;

    // Values of our own, chosen so that a code cannot match by accident.
    public static int INVALID_PARAMETER_LIST = 7041;
    public static int ERROR = 7099;

    private final int code;

    public ServiceException(int code) {
        this.code = code;
    }

    public ServiceException(int code, String message) {
        super(message);
        this.code = code;
    }

    public int getCode() {
        return code;
    }
}
