import java.io.BufferedReader;
import java.io.InputStreamReader;

/**
 * A console installer for the job control tests: it asks for a name on the
 * terminal and greets it, so that a test can stop it with Ctrl-Z while it
 * waits for the answer, continue it with fg, or interrupt it with Ctrl-C.
 */
class ConsoleInstaller {
    public static void main(String[] args) throws Exception {
        System.out.print("name? ");
        System.out.flush();
        String name = new BufferedReader(new InputStreamReader(System.in)).readLine();
        System.out.println("got " + name);
    }
}
