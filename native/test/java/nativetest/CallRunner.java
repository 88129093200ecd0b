package nativetest;

import java.lang.reflect.Method;
import java.util.Arrays;

/**
 * Runs a sequence of native calls named on the command line and prints one
 * line per call, "name -> outcome", so that the test can compare the JVM's
 * whole output exactly. Each call is its name followed by its arguments;
 * the argument "<null>" stands for a null string. Outcomes: "ok" for a void
 * call, the value, "<null>" for a null string, or the exception thrown.
 */
abstract class CallRunner {
    static final String NULL = "<null>";

    /** Number of arguments that call name takes, or -1 when it is unknown. */
    abstract int arity(String name);

    /** Makes the call; returns its value, or OK for a void call. */
    abstract Object call(String name, String[] arguments) throws Exception;

    static final Object OK = new Object();

    static String str(String argument) {
        return NULL.equals(argument) ? null : argument;
    }

    void run(String[] args) {
        int next = 0;
        while (next < args.length) {
            String name = args[next++];
            int count = arity(name);
            if (count < 0 || next + count > args.length) {
                System.out.println("usage error at " + name);
                System.out.flush();
                System.exit(2);
            }
            String[] arguments = Arrays.copyOfRange(args, next, next + count);
            next += count;
            System.out.println(name + " -> " + outcome(name, arguments));
            System.out.flush();
        }
    }

    private String outcome(String name, String[] arguments) {
        try {
            Object value = call(name, arguments);
            if (value == OK) {
                return "ok";
            }
            return value == null ? NULL : value.toString();
        } catch (Throwable t) {
            return describe(t);
        }
    }

    /** The service exception by its code field, anything else by class and message. */
    private static String describe(Throwable t) {
        String message = t.getMessage() == null ? NULL : t.getMessage();
        if (t.getClass().getName().equals("com.quillfen.wizard.service.ServiceException")) {
            // Reflection keeps this class loadable when the exception class is absent.
            try {
                Method code = t.getClass().getMethod("getCode");
                return "ServiceException code=" + code.invoke(t) + " message=" + message;
            } catch (ReflectiveOperationException e) {
                return "unreadable ServiceException " + e;
            }
        }
        return t.getClass().getName() + " message=" + message;
    }
}
