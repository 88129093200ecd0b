package nativetest;

import com.quillfen.wizard.platform.solaris.SolarisFileServiceImpl;
import com.quillfen.wizard.platform.solaris.util.Environment;
import com.quillfen.wizard.platform.solaris.util.JVMSpecification;

/** Calls the Solaris file service natives (and the test probe) as the command line says. */
public class SolarisDriver extends CallRunner {
    private SolarisFileServiceImpl service;

    private SolarisFileServiceImpl service() {
        if (service == null) {
            service = new SolarisFileServiceImpl();
        }
        return service;
    }

    @Override
    int arity(String name) {
        switch (name) {
            case "loadFromJVM":
                return 0;
            case "getFileMode":
            case "getFileOwner":
            case "getFileOwnerGroup":
            case "getPartitionFreeSpace":
            case "getenv":
            case "putenv":
            case "throwCodeOnly":
            case "copyThroughJString":
                return 1;
            case "setFileMode":
            case "setFileModified":
            case "throwWithMessage":
                return 2;
            case "chown":
                return 3;
            case "setFileTimes":
                return 4;
            default:
                return -1;
        }
    }

    @Override
    Object call(String name, String[] a) throws Exception {
        switch (name) {
            case "chown":
                service().chown(str(a[0]), str(a[1]), str(a[2]));
                return OK;
            case "getFileMode":
                return service().getFileMode(str(a[0]));
            case "getFileOwner":
                return service().getFileOwner(str(a[0]));
            case "getFileOwnerGroup":
                return service().getFileOwnerGroup(str(a[0]));
            case "getPartitionFreeSpace":
                return service().getPartitionFreeSpace(str(a[0]));
            case "setFileMode":
                service().setFileMode(str(a[0]), Integer.decode(a[1]));
                return OK;
            case "setFileModified":
                service().setFileModified(str(a[0]), Long.parseLong(a[1]));
                return OK;
            case "setFileTimes":
                service().setFileTimes(str(a[0]), Long.parseLong(a[1]), Long.parseLong(a[2]),
                                       Long.parseLong(a[3]));
                return OK;
            case "getenv":
                return Environment.getenv(str(a[0]));
            case "putenv":
                Environment.putenv(str(a[0]));
                return OK;
            case "loadFromJVM":
                new JVMSpecification().loadFromJVM();
                return OK;
            case "throwCodeOnly":
                SolarisInternalsProbe.throwCodeOnly(str(a[0]));
                return OK;
            case "throwWithMessage":
                SolarisInternalsProbe.throwWithMessage(str(a[0]), str(a[1]));
                return OK;
            case "copyThroughJString":
                return SolarisInternalsProbe.copyThroughJString(str(a[0]));
            default:
                throw new IllegalArgumentException(name);
        }
    }

    public static void main(String[] args) {
        new SolarisDriver().run(args);
    }
}
