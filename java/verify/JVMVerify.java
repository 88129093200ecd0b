// Reports what the launcher needs to know about the JVM that runs it: a fixed
// magic line, so the launcher can tell that this class really ran, then the
// value of each system property named on the command line, one per line, in
// argument order (an empty line for a property that is not set).
//
// It lives in the default package because the launcher runs it by its bare
// file name from a directory of its own, and it is compiled for the oldest
// class file version the build's compiler can produce, so that old JVMs can
// still be verified.
public class JVMVerify {
    private static final String MAGIC = "1739021872";

    public static void main(String[] args) {
        // One write for the whole report: the launcher reads the output only
        // after the JVM has ended, and a single buffer keeps the lines together.
        StringBuffer out = new StringBuffer(MAGIC);
        out.append('\n');
        for (int i = 0; i < args.length; i++) {
            String value = System.getProperty(args[i]);
            if (value != null)
                out.append(value);
            out.append('\n');
        }
        System.out.print(out.toString());
        System.out.flush();
    }
}
