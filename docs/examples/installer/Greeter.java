import java.io.File;
import java.util.TreeSet;

/**
 * The example installer of the guide. It does not install anything: it shows
 * what the launcher handed it, so that each example can show its effect.
 *
 *   --classpath   list the entries of the class path, one per line
 *   --env NAME    show the environment variable NAME
 *   --exit N      end with exit status N
 *   --sleep       wait until the process is ended from outside
 */
public class Greeter {
    public static void main(String[] args) throws InterruptedException {
        System.out.println("Hello from the example installer.");

        // The properties that the examples set all begin with "demo.".
        for (String name : new TreeSet<String>(System.getProperties().stringPropertyNames()))
            if (name.startsWith("demo."))
                System.out.println("property " + name + " = " + System.getProperty(name));

        System.out.println("arguments: " + args.length);
        for (int i = 0; i < args.length; i++)
            System.out.println("  [" + i + "] " + args[i]);

        int status = 0;
        for (int i = 0; i < args.length; i++) {
            if (args[i].equals("--classpath")) {
                for (String entry : System.getProperty("java.class.path").split(File.pathSeparator))
                    System.out.println("class path entry " + entry);
            } else if (args[i].equals("--env") && i + 1 < args.length) {
                String value = System.getenv(args[i + 1]);
                System.out.println("environment " + args[i + 1] + " = " + (value == null ? "(not set)" : value));
            } else if (args[i].equals("--exit") && i + 1 < args.length) {
                status = Integer.parseInt(args[i + 1]);
            } else if (args[i].equals("--sleep")) {
                Thread.sleep(60000);
            }
        }
        System.exit(status);
    }
}
