package nativetest;

import com.marrowby.wizard.platform.linux.GenericLinuxCommands;

/** Calls the Linux commands natives as the command line says. */
public class LinuxDriver extends CallRunner {
    @Override
    int arity(String name) {
        switch (name) {
            case "statGetAttributes":
            case "statGetFileOwner":
            case "statGetFileOwnerGroup":
            case "statGetFileSize":
            case "sleep":
                return 1;
            case "chmod":
            case "setFileModified":
                return 2;
            case "chown":
                return 3;
            case "addUser":
                return 6;
            default:
                return -1;
        }
    }

    @Override
    Object call(String name, String[] a) throws Exception {
        switch (name) {
            case "chown":
                GenericLinuxCommands.chown(str(a[0]), str(a[1]), str(a[2]));
                return OK;
            case "chmod":
                GenericLinuxCommands.chmod(str(a[0]), Integer.decode(a[1]));
                return OK;
            case "statGetAttributes":
                return GenericLinuxCommands.statGetAttributes(str(a[0]));
            case "statGetFileOwner":
                return GenericLinuxCommands.statGetFileOwner(str(a[0]));
            case "statGetFileOwnerGroup":
                return GenericLinuxCommands.statGetFileOwnerGroup(str(a[0]));
            case "statGetFileSize":
                return GenericLinuxCommands.statGetFileSize(str(a[0]));
            case "setFileModified":
                GenericLinuxCommands.setFileModified(str(a[0]), Long.parseLong(a[1]));
                return OK;
            case "sleep":
                GenericLinuxCommands.sleep(Integer.parseInt(a[0]));
                return OK;
            case "addUser":
                GenericLinuxCommands.addUser(str(a[0]), str(a[1]), Integer.parseInt(a[2]),
                                             Integer.parseInt(a[3]), str(a[4]), str(a[5]));
                return OK;
            default:
                throw new IllegalArgumentException(name);
        }
    }

    public static void main(String[] args) {
        new LinuxDriver().run(args);
    }
}
