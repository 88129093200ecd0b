import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.io.OutputStreamWriter;
import java.io.Writer;
import java.nio.charset.Charset;

/**
 * The example installer that the demo launcher starts. It shows what it was
 * given (its arguments, the system properties the launch script set, the Java
 * it runs on) and "installs" one file.
 *
 *   --dest DIR   write DIR/hello-installed.txt
 *   --exit N     end with exit status N (to see the launcher pass it on)
 */
public class HelloInstaller {
    public static void main(String[] args) throws IOException {
        System.out.println("Hello from the example installer.");
        System.out.println("Running on Java " + System.getProperty("java.version") + " ("
                + System.getProperty("java.vendor") + ") at " + System.getProperty("java.home"));
        System.out.println("Launcher file: " + System.getProperty("hello.launcher.file"));
        System.out.println("Arguments: " + args.length);
        for (int i = 0; i < args.length; i++)
            System.out.println("  [" + i + "] " + args[i]);

        int status = 0;
        for (int i = 0; i + 1 < args.length; i++) {
            if (args[i].equals("--dest")) {
                File target = new File(args[i + 1], "hello-installed.txt");
                Writer out = new OutputStreamWriter(new FileOutputStream(target), Charset.forName("UTF-8"));
                try {
                    out.write("Installed by the example installer on Java "
                            + System.getProperty("java.version") + "\n");
                } finally {
                    out.close();
                }
                System.out.println("Installed " + target.getPath());
            } else if (args[i].equals("--exit")) {
                status = Integer.parseInt(args[i + 1]);
            }
        }
        System.exit(status);
    }
}
