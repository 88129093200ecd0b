/**
 * The installer that setup.bin starts once the launcher has found a Java 17
 * or later on the machine. Replace what main does with your own installer;
 * build.sh compiles this file and packs it into setup.bin.
 *
 * Arguments given to setup.bin that the launcher does not read itself
 * (every argument but the -qf: options) arrive here unchanged.
 */
public class Installer {
    public static void main(String[] args) {
        System.out.println("Hello from the installer.");
        System.out.println("Running on Java " + System.getProperty("java.version") + " at "
                + System.getProperty("java.home"));
        for (String arg : args)
            System.out.println("argument: " + arg);
    }
}
